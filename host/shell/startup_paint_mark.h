#pragma once

#include <webkit2/webkit2.h>

namespace lumvar {

// Under LUMVAR_STARTUP_MARKS=1 only: takes the "painted" start-up mark once
// the page's first frame with the window's content in it is out, so the
// benchmark can see what the reader sees and when. A user script watches the
// page's root element for React's first commit, then waits one frame and one
// task, as the floor program's page does after its content, and posts to a
// message handler of its own. Without the marks it adds nothing to the page.
void install_startup_paint_mark(WebKitWebView* view);

}  // namespace lumvar
