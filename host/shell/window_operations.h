#pragma once

#include "shell/shell_context.h"

namespace lumvar {

// Window queries the page uses to remember where the window was:
// shell:window.geometry answers {x, y, width, height, maximized, fullscreen,
// scaleFactor} with position and size in physical pixels, and the event
// "shell:window-changed" (no payload) follows every move, resize and state
// change so the page can debounce its own capture.
void register_window_operations(ShellContext& shell);

}  // namespace lumvar
