#pragma once

#include <array>
#include <string_view>

#include "core/app_state.h"
#include "core/events.h"
#include "desktop/desktop_window.h"

namespace lumvar {

// The menu items the page acts on: choosing one sends "lumvar://menu" with
// its identifier.
inline constexpr std::array<std::string_view, 14> kForwardedMenuIds = {
    "add-folder",        "print",          "close-file",  "copy-markdown",   "select-all", "toggle-sidebar",
    "toggle-right-pane", "toggle-outline", "next-change", "previous-change", "zoom-in",    "zoom-out",
    "actual-size",       "help-website"};

// Acts on one chosen menu item of the host's own. `window` is the main window,
// or null when there is none. Unknown identifiers are ignored.
void handle_menu_event(std::string_view id, AppState& state, EventSink& events, DesktopWindow* window);

// Closes the window, which quits once the page has saved the session. There
// is no tray icon here, so a hidden window would be a window the user cannot
// get back; closing therefore always means quitting.
void close_main_window_impl(DesktopWindow* window);

}  // namespace lumvar
