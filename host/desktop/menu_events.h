#pragma once

#include <string_view>

#include "core/app_state.h"
#include "core/events.h"
#include "desktop/desktop_window.h"

namespace lumvar {

// Acts on one chosen menu item of the host's own: sends "lumvar://menu" with
// the identifier of an item the page acts on, and acts itself on the rest.
// `window` is the main window, or null when there is none. Unknown
// identifiers are ignored.
void handle_menu_event(std::string_view id, AppState& state, EventSink& events, DesktopWindow* window);

// Closes the window, which quits once the page has saved the session. There
// is no tray icon here, so a hidden window would be a window the user cannot
// get back; closing therefore always means quitting.
void close_main_window_impl(DesktopWindow* window);

}  // namespace lumvar
