#pragma once

namespace lumvar {

// Start-up timestamps for bench/startup. When LUMVAR_STARTUP_MARKS=1 is in the
// environment, the first time the host reaches a named point it prints
//   <name> <CLOCK_MONOTONIC microseconds>
// as one line on standard output; otherwise it prints nothing and costs one
// cached flag test. The points: "main" (the host starts), "window" (the window
// is shown), "page" (the engine asks for the UI page), "ready" (the first
// bridge call from the page is answered).
void mark_startup(const char* name);

}  // namespace lumvar
