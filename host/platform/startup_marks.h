#pragma once

namespace lumvar {

// Start-up timestamps for bench/startup. When LUMVAR_STARTUP_MARKS=1 is in the
// environment, the first time the host reaches a named point it prints
//   <name> <CLOCK_MONOTONIC microseconds>
// as one line on standard output; otherwise it prints nothing and costs one
// cached flag test. The points, in the order a launch reaches them:
//   "main"      the host starts
//   "display"   GTK has its display
//   "context"   the application and the web context (with the UI's schemes) exist
//   "activate"  GApplication has registered and asks for the window
//   "load"      the web view exists and its page load is asked for
//   "window"    the window is shown with its menus and saved placement
//   "started"   the engine's load has started: the web process is up
//   "page"      the engine asks for the UI page
//   "committed" the page's first bytes are in
//   "script"    the engine asks for the page's first script
//   "call"      the page's first bridge call arrives: the read of the stored
//               settings (then the session), which the entry module asks for
//               before React's first render and the restore uses
//   "ready"     that call is answered
//   "painted"   the page's first frame with the window's content in it is out
//               (shell/startup_paint_mark.h)
// The floor program in bench/ prints main, window, started, committed, ready
// and painted at the same points.
void mark_startup(const char* name);

// Whether the marks are printed at all, for work done only to take one.
bool startup_marks_enabled();

}  // namespace lumvar
