/*
 * Holds the whole menu bar as one static table and derives everything else from it. `menu_layout`
 * copies the table into specs for one language, filling in the product name and the always-on-top
 * mark. `forwarded_menu_ids` collects the identifiers of the Command rows, which
 * `handle_menu_event` uses to decide what goes to the page. `gtk_accelerator` translates the
 * table's shortcut notation into GTK's when the widgets are built. The table is never changed
 * after its first use, so views into it stay valid.
 */
#include "desktop/menu_layout.h"

#include <cctype>

#include "core/app_info.h"

namespace lumvar {
namespace {

using Kind = MenuItemKind;
using Std = StandardItem;

// One row per item, both languages side by side, so the two menus can never
// drift apart in order, identifiers or accelerators. "{app}" stands for the
// product name. Standard items carry this desktop's usual keys. An underscore
// marks the mnemonic (Alt+F opens File); Japanese menus name it in brackets
// after the text, as Japanese GTK applications do.
struct Row {
  // Decides which of the next two fields counts: Standard rows act through `standard`, Command,
  // HostCommand and Check rows through `id`, and separators use neither.
  Kind kind;
  // A view, so it must point at text that lives as long as the program; `forwarded_menu_ids` hands
  // it out as it is.
  std::string_view id;
  Std standard;
  const char* english;
  const char* japanese;
  // Modifiers and key joined by "+", as `gtk_accelerator` reads them; empty means no shortcut.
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
  // A new Command row is forwarded to the page without further changes here, but a HostCommand or
  // Check row also needs its own branch in `handle_menu_event`, which otherwise ignores the
  // choice. The identifier "print" is compared there by its text, so renaming it here would stop
  // print requests from being recorded.
  static const std::vector<Menu> menus = {
      {"_{app}",
       "_{app}",
       MenuRole::Plain,
       {
           {Kind::Standard, "", Std::About, "_About {app}", "{app}について(_A)", ""},
           kSeparator,
           {Kind::Standard, "", Std::Hide, "_Hide {app}", "{app}を隠す(_H)", ""},
           kSeparator,
           {Kind::Standard, "", Std::Quit, "_Quit {app}", "{app}を終了(_Q)", "Ctrl+Q"},
       }},
      {"_File",
       "ファイル(_F)",
       MenuRole::Plain,
       {
           {Kind::Command, "add-folder", Std::None, "_Add Folder…", "フォルダを追加(_A)…", "Ctrl+O"},
           kSeparator,
           {Kind::Command, "print", Std::None, "_Print…", "プリント(_P)…", "Ctrl+P"},
           kSeparator,
           {Kind::Command, "close-file", Std::None, "_Close File", "ファイルを閉じる(_C)", "Ctrl+W"},
           {Kind::HostCommand, kCloseWindowId, Std::None, "Close _Window", "ウインドウを閉じる(_W)", "Shift+Ctrl+W"},
       }},
      {"_Edit",
       "編集(_E)",
       MenuRole::Plain,
       {
           {Kind::Standard, "", Std::Undo, "_Undo", "取り消す(_U)", "Ctrl+Z"},
           {Kind::Standard, "", Std::Redo, "_Redo", "やり直す(_R)", "Shift+Ctrl+Z"},
           kSeparator,
           {Kind::Standard, "", Std::Cut, "Cu_t", "カット(_T)", "Ctrl+X"},
           {Kind::Standard, "", Std::Copy, "_Copy", "コピー(_C)", "Ctrl+C"},
           {Kind::Command, "copy-markdown", Std::None, "Copy as _Markdown", "Markdownとしてコピー(_M)", "Shift+Ctrl+C"},
           {Kind::Standard, "", Std::Paste, "_Paste", "ペースト(_P)", "Ctrl+V"},
           kSeparator,
           {Kind::Command, "select-all", Std::None, "Select _All", "すべてを選択(_A)", "Ctrl+A"},
       }},
      {"_View",
       "表示(_V)",
       MenuRole::Plain,
       {
           {Kind::Command, "toggle-sidebar", Std::None, "Toggle _Sidebar", "サイドバーを表示/非表示(_S)", "Ctrl+B"},
           {Kind::Command, "toggle-right-pane", Std::None, "Toggle _Right Pane", "右ペインを表示/非表示(_R)", ""},
           {Kind::Command, "toggle-outline", Std::None, "Toggle _Outline", "アウトラインを表示/非表示(_O)", ""},
           kSeparator,
           {Kind::Command, "next-change", Std::None, "_Next Change", "次の変更(_N)", "Alt+Down"},
           {Kind::Command, "previous-change", Std::None, "_Previous Change", "前の変更(_P)", "Alt+Up"},
           kSeparator,
           {Kind::Command, "zoom-in", Std::None, "Zoom _In", "拡大(_I)", "Ctrl+="},
           {Kind::Command, "zoom-out", Std::None, "Zoom O_ut", "縮小(_U)", "Ctrl+-"},
           {Kind::Command, "actual-size", Std::None, "A_ctual Size", "実際のサイズ(_C)", "Ctrl+0"},
           kSeparator,
           {Kind::Standard, "", Std::FullScreen, "Toggle _Full Screen", "フルスクリーンにする/解除(_F)", "F11"},
       }},
      {"_Window",
       "ウインドウ(_W)",
       MenuRole::Window,
       {
           {Kind::Check, kAlwaysOnTopId, Std::None, "Always on _Top", "常に手前に表示(_T)", ""},
           kSeparator,
           {Kind::Standard, "", Std::Minimize, "Mi_nimize", "しまう(_N)", ""},
           {Kind::Standard, "", Std::Maximize, "_Maximize", "最大化(_M)", ""},
       }},
      {"_Help",
       "ヘルプ(_H)",
       MenuRole::Help,
       {
           {Kind::Command, "help-website", Std::None, "Lumvar _Website", "Lumvar 公式サイト(_W)", ""},
       }},
  };
  return menus;
}

std::string with_product_name(std::string_view text) {
  constexpr std::string_view kPlaceholder = "{app}";
  std::string out(text);
  // Replaces the first placeholder only, and text without one passes unchanged. In "_About {app}"
  // it is found at position 7, so "_About " stays in front of the product name.
  if (const auto at = out.find(kPlaceholder); at != std::string::npos)
    out.replace(at, kPlaceholder.size(), kProductName);
  return out;
}

MenuItemSpec item_of(const Row& row, bool japanese, bool always_on_top) {
  MenuItemSpec item;
  item.kind = row.kind;
  item.id = std::string(row.id);
  item.standard = row.standard;
  item.text = with_product_name(japanese ? row.japanese : row.english);
  item.accelerator = row.accelerator;
  // A row of another kind stays unchecked whatever the flag says.
  item.checked = row.kind == Kind::Check && always_on_top;
  return item;
}

// GTK's name for the key part of an accelerator.
std::string gtk_key_name(std::string_view key) {
  // GTK looks keys up by name, and these punctuation keys have words for names.
  if (key == "=") return "equal";
  if (key == "-") return "minus";
  // Letters are lowered because Shift is spelled out as a modifier: "O" becomes "o". Longer names
  // such as "F11" or "Down" are already GTK's and must keep their case.
  if (key.size() == 1) return {static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])))};
  return std::string(key);
}

}  // namespace

// Returns fresh copies on each call, so a language change or a new mark means building the specs
// again; the table itself is untouched.
std::vector<MenuSpec> menu_layout(bool japanese, bool always_on_top) {
  std::vector<MenuSpec> bar;
  for (const Menu& menu : layout()) {
    MenuSpec spec{with_product_name(japanese ? menu.japanese : menu.english), menu.role, {}};
    for (const Row& row : menu.rows) spec.items.push_back(item_of(row, japanese, always_on_top));
    bar.push_back(std::move(spec));
  }
  return bar;
}

const std::vector<std::string_view>& forwarded_menu_ids() {
  // Collected once, on the first call, in table order. HostCommand and Check rows are left out
  // because the host acts on them itself.
  static const std::vector<std::string_view> ids = [] {
    std::vector<std::string_view> out;
    for (const Menu& menu : layout()) {
      for (const Row& row : menu.rows) {
        if (row.kind == Kind::Command) out.push_back(row.id);
      }
    }
    return out;
  }();
  return ids;
}

// An exact, case-sensitive match: "ja" selects Japanese, while "ja-JP" or "en" selects English.
bool is_japanese_locale(std::string_view locale) { return locale == "ja"; }

// Peels modifiers off the front until no "+" is left after the first character; what remains is
// the key. "Shift+Ctrl+W" gives "<Shift>", then "<Control>", then the key "w", so the result is
// "<Shift><Control>w". Modifier names are case-sensitive, and an unknown one is an error. Whether
// GTK knows the key is not checked here but in `add_accelerator`.
Result<std::string> gtk_accelerator(std::string_view accelerator) {
  std::string modifiers;
  for (;;) {
    const auto plus = accelerator.find('+', 1);  // a lone "+" would be the key itself
    if (plus == std::string_view::npos) break;
    const std::string_view modifier = accelerator.substr(0, plus);
    if (modifier == "Ctrl") {
      modifiers += "<Control>";
    } else if (modifier == "Shift") {
      modifiers += "<Shift>";
    } else if (modifier == "Alt") {
      modifiers += "<Alt>";
    } else {
      return fail("unknown modifier \"" + std::string(modifier) + "\"");
    }
    // Each round drops the modifier and its "+", so the text shrinks and the loop ends.
    accelerator.remove_prefix(plus + 1);
  }
  // Reached by empty input and by a trailing "+", as in "Ctrl+", where nothing is left after the
  // modifier.
  if (accelerator.empty()) return fail(std::string("accelerator without a key"));
  return modifiers + gtk_key_name(accelerator);
}

}  // namespace lumvar
