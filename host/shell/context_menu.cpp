/*
 * Cuts the web view's context menu down to editing actions just before it would open. The signal
 * handler runs the trimming on the menu itself, and the count of items left decides whether the
 * menu appears. Separators are judged in the same pass as the items around them.
 */
#include "shell/context_menu.h"

#include <vector>

namespace lumvar {
namespace {

bool item_enabled(WebKitContextMenuItem* item) {
  GAction* action = webkit_context_menu_item_get_gaction(item);
  // An item without a GAction counts as enabled, leaving its stock action to decide.
  return action == nullptr || g_action_get_enabled(action) != FALSE;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer) {
  return trim_context_menu(menu) ? FALSE : TRUE;  // TRUE: handled, nothing opens
}

}  // namespace

bool keeps_menu_action(WebKitContextMenuAction action, bool enabled) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return enabled;
    default:
      return false;
  }
}

bool trim_context_menu(WebKitContextMenu* menu) {
  // Copied first: removing an item changes the list being walked.
  std::vector<WebKitContextMenuItem*> items;
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(at->data));
  }
  // Separator, Copy, separator, Reload, separator leaves Copy: the first goes at once, the third
  // because removing Reload leaves the flag set, and the second through `trailing`.
  bool last_was_separator = true;  // drops a separator at the top
  WebKitContextMenuItem* trailing = nullptr;
  for (WebKitContextMenuItem* item : items) {
    if (webkit_context_menu_item_is_separator(item)) {
      if (last_was_separator) {
        webkit_context_menu_remove(menu, item);
      } else {
        last_was_separator = true;
        trailing = item;
      }
      continue;
    }
    if (!keeps_menu_action(webkit_context_menu_item_get_stock_action(item), item_enabled(item))) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    last_was_separator = false;
    // A kept item now follows that separator, so it no longer ends the menu.
    trailing = nullptr;
  }
  if (trailing) webkit_context_menu_remove(menu, trailing);
  return webkit_context_menu_get_n_items(menu) > 0;
}

void install_context_menu_filter(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace lumvar
