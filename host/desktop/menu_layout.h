#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace lumvar {

// Command, HostCommand and Check items reach the menu-event handler by their
// identifier; Standard items never do.
enum class MenuItemKind {
  Command,      // the page acts on it: the handler sends it on
  HostCommand,  // the handler acts on it itself
  Check,        // a host command with a check mark
  Standard,     // handled by the window itself (clipboard, window, application)
  Separator,
};

// The identifiers of the items the host acts on itself.
inline constexpr std::string_view kCloseWindowId = "close-window";
inline constexpr std::string_view kAlwaysOnTopId = "toggle-always-on-top";

// The standard items the desktop provides itself; they never reach the
// menu-event handler.
enum class StandardItem { None, About, Hide, Quit, Undo, Redo, Cut, Copy, Paste, FullScreen, Minimize, Maximize };

struct MenuItemSpec {
  MenuItemKind kind = MenuItemKind::Separator;
  std::string id;  // Command and Check items: the identifier the handler receives
  StandardItem standard = StandardItem::None;
  std::string text;         // with its mnemonic marked by an underscore
  std::string accelerator;  // "Ctrl+O" form; empty for none
  bool checked = false;     // Check items: the initial mark
};

// The Window and Help menus are the application's Window and Help menus.
enum class MenuRole { Plain, Window, Help };

struct MenuSpec {
  std::string title;
  MenuRole role = MenuRole::Plain;
  std::vector<MenuItemSpec> items;
};

// The whole menu bar in one language, menus left to right and items top to
// bottom, with the Always on Top mark set from `always_on_top`.
std::vector<MenuSpec> menu_layout(bool japanese, bool always_on_top);

// The identifiers of the Command items, the ones the page acts on, in menu
// order.
const std::vector<std::string_view>& forwarded_menu_ids();

// Japanese only for exactly "ja"; every other text means English.
bool is_japanese_locale(std::string_view locale);

// An accelerator such as "Shift+Ctrl+W" in GTK's notation
// ("<Shift><Control>w"). Fails on an unknown modifier or an empty key.
Result<std::string> gtk_accelerator(std::string_view accelerator);

}  // namespace lumvar
