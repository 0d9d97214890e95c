#include "desktop/menu_events.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "desktop/menu_layout.h"
#include "desktop/print_request.h"

namespace lumvar {

void handle_menu_event(std::string_view id, AppState& state, EventSink& events, DesktopWindow* window) {
  if (id == kCloseWindowId) {
    close_main_window_impl(window);
    return;
  }
  if (id == kAlwaysOnTopId) {
    // The check item has already flipped its own mark; the flag follows it.
    const bool on = !state.always_on_top.load();
    state.always_on_top.store(on);
    if (window) window->set_always_on_top(on);
    events.emit(kEventAlwaysOnTop, Json(on));
    return;
  }
  if (std::ranges::find(forwarded_menu_ids(), id) == forwarded_menu_ids().end()) return;
  // The request is stamped before the page hears of it, so the page's
  // print_webview call always finds it.
  if (id == "print") record_print_request(state, std::chrono::steady_clock::now());
  events.emit(kEventMenu, Json(std::string(id)));
}

void close_main_window_impl(DesktopWindow* window) {
  if (window) window->close_application();
}

}  // namespace lumvar
