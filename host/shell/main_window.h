#pragma once

#include "shell/shell_context.h"

namespace lumvar {

// Builds the one window: a slot for the menu bar above the web view, the
// page loaded from the UI scheme, and navigation locked to that page. Fills
// shell.window, shell.menu_slot and shell.view.
void create_main_window(ShellContext& shell, WebKitWebContext* context);

}  // namespace lumvar
