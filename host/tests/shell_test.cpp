#include <gtest/gtest.h>

#include "shell/drop_target.h"
#include "shell/page_bridge.h"
#include "shell/ui_assets.h"

namespace lumvar {
namespace {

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
  EXPECT_NE(index->find("<title>Lumvar</title>"), std::string::npos);
  EXPECT_NE(index->find("<div id=\"root\">"), std::string::npos);
  // Every file the page references is in the table and decompresses whole.
  for (const EmbeddedFile& file : embedded_ui_files()) {
    const auto data = load_ui_file(file.path);
    ASSERT_TRUE(data.has_value()) << file.path;
    EXPECT_EQ(data->size(), file.original_size) << file.path;
  }
  for (const char* missing : {"/", "/../index.html", "/index.html/", "/assets/", "index.html", "/nope.js"}) {
    EXPECT_FALSE(load_ui_file(missing).has_value()) << missing;
  }
  EXPECT_STREQ(ui_content_type("/assets/index-1.js"), "text/javascript");
  EXPECT_STREQ(ui_content_type("/assets/index-1.css"), "text/css");
  EXPECT_STREQ(ui_content_type("/x.unknown"), "application/octet-stream");
}

}  // namespace
}  // namespace lumvar
