#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace lumvar {

enum class MenuItemKind {
  Command,   // forwarded to the menu-event handler by its identifier
  Check,     // a command with a check mark
  Standard,  // handled by the window itself (clipboard, window, application)
  Separator,
};

// The standard items the desktop provides itself; they never reach the
// menu-event handler.
enum class StandardItem { None, About, Hide, Quit, Undo, Redo, Cut, Copy, Paste, FullScreen, Minimize, Maximize };

struct MenuItemSpec {
  MenuItemKind kind = MenuItemKind::Separator;
  std::string id;  // Command and Check items: the identifier the handler receives
  StandardItem standard = StandardItem::None;
  std::string text;         // with its mnemonic marked by an underscore
  std::string accelerator;  // "CmdOrCtrl+O" form; empty for none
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

// Japanese only for exactly "ja"; every other text means English.
bool is_japanese_locale(std::string_view locale);

// An accelerator such as "Shift+CmdOrCtrl+W" in GTK's notation
// ("<Shift><Control>w"); CmdOrCtrl is Ctrl here. Fails on an unknown
// modifier or an empty key.
Result<std::string> gtk_accelerator(std::string_view accelerator);

}  // namespace lumvar
