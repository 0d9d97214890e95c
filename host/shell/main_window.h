#pragma once

#include <webkit2/webkit2.h>

#include "desktop/desktop_state.h"
#include "platform/shell_context.h"

namespace lumvar {

// Builds the one window: a slot for the menu bar above the web view, the
// page loaded from the UI scheme, and navigation locked to that page. Fills
// shell.window, shell.menu_slot and shell.view. The close button asks
// `desktop` whether to hide the window instead.
void create_main_window(ShellContext& shell, DesktopState& desktop, WebKitWebContext* context);

}  // namespace lumvar
