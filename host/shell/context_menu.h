#pragma once

#include <webkit2/webkit2.h>

namespace lumvar {

// Whether an item of the web view's own menu stays: only the editing and
// copying actions that are enabled at this moment. Everything else (Back,
// Reload, Inspect, WebKit's own extras such as Copy Link with Highlight)
// means nothing in this window or would do nothing when chosen.
bool keeps_menu_action(WebKitContextMenuAction action, bool enabled);

// Removes the items `keeps_menu_action` refuses, then the separators left at
// either end or next to each other. Returns whether anything is left to show.
bool trim_context_menu(WebKitContextMenu* menu);

// Connects the trimming to the view's "context-menu" signal; an empty menu is
// not shown at all.
void install_context_menu_filter(WebKitWebView* view);

}  // namespace lumvar
