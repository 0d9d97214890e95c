/*
 * Exercises the helpers between the web page and the desktop: reading dropped URI lists, quoting
 * JSON for a script, serving embedded page files and trimming WebKit's context menu. The tests
 * call them directly, with no window or running page. They share no state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gobject_ptr.h"
#include "shell/context_menu.h"
#include "shell/drop_target.h"
#include "shell/page_bridge.h"
#include "shell/ui_assets.h"

namespace lumvar {
namespace {

// The body mixes CRLF and bare LF endings on purpose: both must end a line without leaving a stray
// carriage return in a path.
TEST(UriList, KeepsOnlyLocalFilePaths) {
  const std::string body =
      "# a comment line\r\n"
      "file:///home/me/notes/plan.md\r\n"
      "file:///home/me/My%20Notes/a%23b.md\r\n"
      "file://localhost/tmp/x.md\n"
      "file://otherhost/tmp/remote.md\n"
      "https://example.com/a.md\n"
      "file:///tmp/%FF%FE.md\n"
      "\n"
      "not a uri\n";
  // Paths keep the order of the list and are percent-decoded, so a%23b.md becomes a#b.md. The
  // bytes FF and FE are not valid UTF-8, and each turns into its own U+FFFD instead of the entry
  // being dropped.
  EXPECT_EQ(paths_from_uri_list(body), (std::vector<std::string>{"/home/me/notes/plan.md", "/home/me/My Notes/a#b.md",
                                                                 "/tmp/x.md", "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD.md"}));
  EXPECT_TRUE(paths_from_uri_list("").empty());
}

TEST(ScriptLiteral, CannotBreakOutOfTheEventScript) {
  const struct {
    Json value;
    std::string literal;
  } cases[] = {
      {Json("lumvar://menu"), R"("lumvar://menu")"},
      {Json("</script><script>alert(1)</script>"), R"("\u003c/script>\u003cscript>alert(1)\u003c/script>")"},
      {Json("line\u2028sep\u2029end"), R"("line\u2028sep\u2029end")"},
      {Json("quote \" and \\ backslash"), R"("quote \" and \\ backslash")"},
      {Json(nullptr), "null"},
      {Json(std::string("bad \xFF byte")), "\"bad \xEF\xBF\xBD byte\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_to_script_literal(c.value), c.literal) << c.value.dump();
}

TEST(EmbeddedUi, ServesTheBuiltPageAndNothingElse) {
  const auto index = load_ui_file("/index.html");
  ASSERT_TRUE(index.has_value());
  EXPECT_NE(index.value().find("<title>Lumvar</title>"), std::string::npos);
  EXPECT_NE(index.value().find("<div id=\"root\">"), std::string::npos);
  // Every file the page references is in the table and decompresses whole.
  for (const EmbeddedFile& file : embedded_ui_files()) {
    const auto data = load_ui_file(file.path);
    ASSERT_TRUE(data.has_value()) << file.path;
    EXPECT_EQ(data.value().size(), file.original_size) << file.path;
  }
  // Lookup is by exact path: "/" does not stand for the index page, and a missing leading slash or
  // an extra trailing one finds nothing.
  for (const char* missing : {"/", "/../index.html", "/index.html/", "/assets/", "index.html", "/nope.js"}) {
    EXPECT_FALSE(load_ui_file(missing).has_value()) << missing;
  }
  EXPECT_STREQ(ui_content_type("/assets/index-1.js"), "text/javascript");
  EXPECT_STREQ(ui_content_type("/assets/index-1.css"), "text/css");
  EXPECT_STREQ(ui_content_type("/x.unknown"), "application/octet-stream");
}

// The menu WebKit offers over a selection, trimmed to what works here: the
// enabled copy and edit actions, with no stray separators.
TEST(ContextMenu, KeepsOnlyEnabledTextActionsAndTidiesSeparators) {
  const auto owned_menu = GObjectPtr<WebKitContextMenu>::adopt(webkit_context_menu_new());
  WebKitContextMenu* menu = owned_menu.get();
  const auto add = [menu](WebKitContextMenuAction action) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(action));
  };
  const auto separator = [menu] { webkit_context_menu_append(menu, webkit_context_menu_item_new_separator()); };
  add(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK);
  separator();
  add(WEBKIT_CONTEXT_MENU_ACTION_COPY);
  separator();
  separator();
  add(WEBKIT_CONTEXT_MENU_ACTION_RELOAD);
  add(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL);
  // A new GSimpleAction starts out enabled, so it has to be switched off for this item to count as
  // disabled.
  const auto highlight = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new("copy-link-with-highlight", nullptr));
  g_simple_action_set_enabled(highlight.get(), FALSE);
  webkit_context_menu_append(
      menu, webkit_context_menu_item_new_from_gaction(G_ACTION(highlight.get()), "Copy Link", nullptr));
  add(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT);
  separator();

  EXPECT_TRUE(trim_context_menu(menu));
  std::vector<WebKitContextMenuAction> left;
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    // Separators are recorded as NO_ACTION so that their positions can be compared too.
    left.push_back(webkit_context_menu_item_is_separator(item) ? WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                                               : webkit_context_menu_item_get_stock_action(item));
  }
  // Dropping the unwanted actions leaves separator, copy, two separators, select all, separator.
  // The outer separators go and the middle pair becomes one.
  EXPECT_EQ(left,
            (std::vector<WebKitContextMenuAction>{WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
                                                  WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}));

  const auto nothing = GObjectPtr<WebKitContextMenu>::adopt(webkit_context_menu_new());
  webkit_context_menu_append(nothing.get(),
                             webkit_context_menu_item_new_from_stock_action(WEBKIT_CONTEXT_MENU_ACTION_RELOAD));
  EXPECT_FALSE(trim_context_menu(nothing.get())) << "an empty menu is not shown";
}

}  // namespace
}  // namespace lumvar
