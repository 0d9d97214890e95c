#pragma once

#include <gio/gio.h>

#include "desktop/desktop_state.h"
#include "platform/shell_context.h"

namespace lumvar {

// The desktop integration the shell calls into. Everything here runs on the
// event-loop thread.

// Registers the desktop commands (menu language, system actions, files
// handed over).
void register_desktop_commands(DesktopState& desktop);

// Runs once after the window exists and before user input: restores the
// window from the stored settings, shows and focuses it, installs the menu
// bar. If the menu bar cannot be installed the application quits with a
// message on standard error.
void run_startup_hook(DesktopState& desktop);

// Files the desktop handed over (command line, file manager, a second launch).
void hand_over_files(ShellContext& shell, GFile** files, int count);

// The window's close button. Always refuses the close itself (returns true):
// the application quits as soon as the page has saved the session, or after a
// short grace period if the page does not answer.
bool handle_close_request(DesktopState& desktop);

}  // namespace lumvar
