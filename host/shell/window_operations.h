#pragma once

#include "platform/shell_context.h"

namespace lumvar {

// Window queries the page uses to remember where the window was:
// shell:window.geometry answers {x, y, width, height, maximized, fullscreen,
// scaleFactor} with position and size in physical pixels, and the event
// "shell:window-changed" (no payload) follows every move, resize and state
// change so the page can debounce its own capture. The mouse's back and
// forward buttons reach the page as the event "shell:mouse-button" with
// {button: 3 | 4} when released, never as clicks.
void register_window_operations(ShellContext& shell);

}  // namespace lumvar
