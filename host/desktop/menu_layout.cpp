#include "desktop/menu_layout.h"

#include <cctype>

#include "core/app_info.h"

namespace lumvar {
namespace {

using Kind = MenuItemKind;
using Std = StandardItem;

// One row per item, both languages side by side, so the two menus can never
// drift apart in order, identifiers or accelerators. "{app}" stands for the
// product name. Standard items carry this desktop's usual keys.
struct Row {
  Kind kind;
  const char* id;
  Std standard;
  const char* english;
  const char* japanese;
  const char* accelerator;
};

struct Menu {
  const char* english;
  const char* japanese;
  MenuRole role;
  std::vector<Row> rows;
};

constexpr Row kSeparator{Kind::Separator, "", Std::None, "", "", ""};

// Services, Hide Others and Show All have no meaning on this desktop and are
// left out of the application menu.
const std::vector<Menu>& layout() {
  static const std::vector<Menu> menus = {
      {"{app}",
       "{app}",
       MenuRole::Plain,
       {
           {Kind::Standard, "", Std::About, "About {app}", "{app}について", ""},
           kSeparator,
           {Kind::Standard, "", Std::Hide, "Hide {app}", "{app}を隠す", ""},
           kSeparator,
           {Kind::Standard, "", Std::Quit, "Quit {app}", "{app}を終了", "CmdOrCtrl+Q"},
       }},
      {"File",
       "ファイル",
       MenuRole::Plain,
       {
           {Kind::Command, "add-folder", Std::None, "Add Folder…", "フォルダを追加…", "CmdOrCtrl+O"},
           kSeparator,
           {Kind::Command, "print", Std::None, "Print…", "プリント…", "CmdOrCtrl+P"},
           kSeparator,
           {Kind::Command, "close-file", Std::None, "Close File", "ファイルを閉じる", "CmdOrCtrl+W"},
           {Kind::Command, "close-window", Std::None, "Close Window", "ウインドウを閉じる", "Shift+CmdOrCtrl+W"},
       }},
      {"Edit",
       "編集",
       MenuRole::Plain,
       {
           {Kind::Standard, "", Std::Undo, "Undo", "取り消す", "CmdOrCtrl+Z"},
           {Kind::Standard, "", Std::Redo, "Redo", "やり直す", "Shift+CmdOrCtrl+Z"},
           kSeparator,
           {Kind::Standard, "", Std::Cut, "Cut", "カット", "CmdOrCtrl+X"},
           {Kind::Standard, "", Std::Copy, "Copy", "コピー", "CmdOrCtrl+C"},
           {Kind::Command, "copy-markdown", Std::None, "Copy as Markdown", "Markdownとしてコピー", "Shift+CmdOrCtrl+C"},
           {Kind::Standard, "", Std::Paste, "Paste", "ペースト", "CmdOrCtrl+V"},
           kSeparator,
           {Kind::Command, "select-all", Std::None, "Select All", "すべてを選択", "CmdOrCtrl+A"},
       }},
      {"View",
       "表示",
       MenuRole::Plain,
       {
           {Kind::Command, "toggle-sidebar", Std::None, "Toggle Sidebar", "サイドバーを表示/非表示", "CmdOrCtrl+B"},
           {Kind::Command, "toggle-right-pane", Std::None, "Toggle Right Pane", "右ペインを表示/非表示", ""},
           {Kind::Command, "toggle-outline", Std::None, "Toggle Outline", "アウトラインを表示/非表示", ""},
           kSeparator,
           {Kind::Command, "next-change", Std::None, "Next Change", "次の変更", "Alt+Down"},
           {Kind::Command, "previous-change", Std::None, "Previous Change", "前の変更", "Alt+Up"},
           kSeparator,
           {Kind::Command, "zoom-in", Std::None, "Zoom In", "拡大", "CmdOrCtrl+="},
           {Kind::Command, "zoom-out", Std::None, "Zoom Out", "縮小", "CmdOrCtrl+-"},
           {Kind::Command, "actual-size", Std::None, "Actual Size", "実際のサイズ", "CmdOrCtrl+0"},
           kSeparator,
           {Kind::Standard, "", Std::FullScreen, "Toggle Full Screen", "フルスクリーンにする/解除", "F11"},
       }},
      {"Window",
       "ウインドウ",
       MenuRole::Window,
       {
           {Kind::Check, "toggle-always-on-top", Std::None, "Always on Top", "常に手前に表示", ""},
           kSeparator,
           {Kind::Standard, "", Std::Minimize, "Minimize", "しまう", ""},
           {Kind::Standard, "", Std::Zoom, "Zoom", "拡大/縮小", ""},
       }},
      {"Help",
       "ヘルプ",
       MenuRole::Help,
       {
           {Kind::Command, "help-website", Std::None, "Lumvar Website", "Lumvar 公式サイト", ""},
       }},
  };
  return menus;
}

std::string with_product_name(std::string_view text) {
  constexpr std::string_view kPlaceholder = "{app}";
  std::string out(text);
  if (const auto at = out.find(kPlaceholder); at != std::string::npos)
    out.replace(at, kPlaceholder.size(), kProductName);
  return out;
}

MenuItemSpec item_of(const Row& row, bool japanese, bool always_on_top) {
  MenuItemSpec item;
  item.kind = row.kind;
  item.id = row.id;
  item.standard = row.standard;
  item.text = with_product_name(japanese ? row.japanese : row.english);
  item.accelerator = row.accelerator;
  item.checked = row.kind == Kind::Check && always_on_top;
  return item;
}

// GTK's name for the key part of an accelerator.
std::string gtk_key_name(std::string_view key) {
  if (key == "=") return "equal";
  if (key == "-") return "minus";
  if (key.size() == 1) return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
  return std::string(key);
}

}  // namespace

std::vector<MenuSpec> menu_layout(bool japanese, bool always_on_top) {
  std::vector<MenuSpec> bar;
  for (const Menu& menu : layout()) {
    MenuSpec spec{with_product_name(japanese ? menu.japanese : menu.english), menu.role, {}};
    for (const Row& row : menu.rows) spec.items.push_back(item_of(row, japanese, always_on_top));
    bar.push_back(std::move(spec));
  }
  return bar;
}

bool is_japanese_locale(std::string_view locale) { return locale == "ja"; }

Result<std::string> gtk_accelerator(std::string_view accelerator) {
  std::string modifiers;
  for (;;) {
    const auto plus = accelerator.find('+', 1);  // a lone "+" would be the key itself
    if (plus == std::string_view::npos) break;
    const std::string_view modifier = accelerator.substr(0, plus);
    if (modifier == "CmdOrCtrl" || modifier == "Ctrl") {
      modifiers += "<Control>";
    } else if (modifier == "Shift") {
      modifiers += "<Shift>";
    } else if (modifier == "Alt") {
      modifiers += "<Alt>";
    } else {
      return fail("unknown modifier \"" + std::string(modifier) + "\"");
    }
    accelerator.remove_prefix(plus + 1);
  }
  if (accelerator.empty()) return fail(std::string("accelerator without a key"));
  return modifiers + gtk_key_name(accelerator);
}

}  // namespace lumvar
