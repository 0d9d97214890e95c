#pragma once

#include <functional>

namespace lumvar {

// Runs `task` on the event loop once the current dispatch is over, also when
// called on the loop's own thread, so a command can answer first and act
// afterwards (g_main_context_invoke would run it at once there).
void run_after_current_event(std::function<void()> task);

}  // namespace lumvar
