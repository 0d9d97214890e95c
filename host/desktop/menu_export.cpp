// Build-time tool: writes the menu bar's items as JSON, so the UI's tests can
// hold its command table against the menu the host builds.
//   lumvar_menu_export OUT.json
// Each item that is not a separator, in menu order: its identifier (empty for
// an item the window handles itself), whether the page acts on it, and its
// accelerator in the menu table's notation.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "core/json.h"
#include "desktop/menu_layout.h"

namespace {

lumvar::Json menu_items() {
  lumvar::Json items = lumvar::Json::array();
  for (const lumvar::MenuSpec& menu : lumvar::menu_layout(false, false)) {
    for (const lumvar::MenuItemSpec& item : menu.items) {
      if (item.kind == lumvar::MenuItemKind::Separator) continue;
      items.push_back({{"id", item.id},
                       {"forwarded", item.kind == lumvar::MenuItemKind::Command},
                       {"accelerator", item.accelerator}});
    }
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.json\n", argv[0]);
    return EXIT_FAILURE;
  }
  try {
    std::ofstream out(argv[1], std::ios::trunc);
    out << menu_items().dump(2) << '\n';
    return out ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], error.what());
    return EXIT_FAILURE;
  }
}
