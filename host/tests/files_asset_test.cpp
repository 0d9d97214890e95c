/*
 * Checks how a requested image path becomes a file on disk, or a 403 or 404 status, and which
 * content type goes with it. The first test builds real folders, links and a pipe, allows one
 * folder in a scope and runs a table of encoded paths through the resolver. The second covers the
 * extension lookup alone. The last works through the fixture's commands, where adding a folder
 * also widens the asset scope that the resolver consults.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files/asset_request.h"
#include "files_test_fixture.h"

namespace lumvar {
namespace {

// Percent-encodes every byte but unreserved ones, as the page does with
// encodeURIComponent, slashes included.
std::string encode_all(std::string_view path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    // Bytes of 0x80 and above can be negative as plain char, which std::isalnum does not accept
    // and which would break the kHex index.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      // High half first, then low: '/' is 0x2F, so it becomes "%2F".
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

TEST(AssetRequest, ServesOnlyRegularFilesWhoseCanonicalPathIsInScope) {
  TempTree tree;
  TempTree outside;
  const std::string docs = tree.dir("docs");
  const std::string png = tree.file("docs/img/a b.png", "png");
  const std::string svg = tree.file("docs/Logo.SVG", "<svg/>");
  // The percent signs are part of the name on disk. A request has to send "%252e%252e.png" to
  // reach it; a second decoding would look for "...png" instead.
  tree.file("docs/%2e%2e.png", "literal name");
  tree.file("private/secret.png", "no");
  const std::string other = outside.file("other.png", "no");
  tree.link("docs/escape.png", other);
  tree.link("docs/escape-dir", outside.root());
  outside.link("way-in.png", png);
  ASSERT_EQ(mkfifo(tree.path("docs/pipe.png").c_str(), 0644), 0);
  AssetScope scope;
  // Only docs is allowed, so its sibling "private" is out of scope although both sit in the same
  // tree.
  scope.allow(docs);

  struct Case {
    std::string encoded;
    std::string path;  // served file, or empty
    int status;        // when refused
  };
  // Scope is decided before existence: a missing file outside docs gets 403, and 404 is kept for
  // paths inside docs that are missing or not regular files, such as a folder or the pipe.
  // Malformed escapes, NUL, invalid UTF-8, relative and empty paths get 403 too.
  const std::vector<Case> cases = {
      {docs + "/img/a%20b.png", png, 0},
      {"/" + encode_all(png), png, 0},  // "/%2Ftmp%2F..." with encoded slashes
      {encode_all(docs) + "%2Fimg%2Fa%20b.png", png, 0},
      {docs + "/img/../img/a%20b.png", png, 0},
      {docs + "/Logo.SVG", svg, 0},
      {outside.path("way-in.png"), png, 0},                         // a link from outside into the scope
      {docs + "/%252e%252e.png", tree.path("docs/%2e%2e.png"), 0},  // decoded once only
      {docs + "/%2e%2e/private/secret.png", "", 403},
      {docs + "/..%2Fprivate%2Fsecret.png", "", 403},
      {docs + "/escape.png", "", 403},
      {docs + "/escape-dir/other.png", "", 403},
      {docs + "/escape-dir/missing.png", "", 403},
      {other, "", 403},
      {outside.path("missing.png"), "", 403},
      {"/nonexistent-root/x.png", "", 403},
      {docs + "/img/missing.png", "", 404},
      {docs + "/no-such-folder/missing.png", "", 404},
      {docs + "/no-such-folder/../../private/secret.png", "", 403},
      {docs + "/img", "", 404},
      {docs + "/pipe.png", "", 404},
      {docs + "/img/a%00b.png", "", 403},
      {docs + "/img/a%FF.png", "", 403},
      {docs + "/img/a%2", "", 403},
      {docs + "/img/a%zz.png", "", 403},
      {"relative/a.png", "", 403},
      {"", "", 403},
  };
  for (const Case& c : cases) {
    const Result<AssetFile, int> result = resolve_asset_request(scope, c.encoded);
    if (c.path.empty()) {
      // The streamed text is evaluated only when the assertion fails, so value() is not called on
      // a refusal.
      ASSERT_FALSE(result.ok()) << c.encoded << " served " << result.value().path;
      EXPECT_EQ(result.error(), c.status) << c.encoded;
    } else {
      ASSERT_TRUE(result.ok()) << c.encoded << " refused with " << result.error();
      EXPECT_EQ(result.value().path, c.path) << c.encoded;
    }
  }
  EXPECT_EQ(resolve_asset_request(scope, docs + "/Logo.SVG").value().content_type, "image/svg+xml");
}

// Only the last extension of the final path component counts, in either letter case: "x.png.js"
// and "/a.png/x" both fall back to the generic type.
TEST(AssetRequest, ContentTypeFollowsTheExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/x.png", "image/png"},
      {"/a/x.JPG", "image/jpeg"},
      {"/a/x.jpeg", "image/jpeg"},
      {"/a/x.gif", "image/gif"},
      {"/a/x.webp", "image/webp"},
      {"/a/x.svg", "image/svg+xml"},
      {"/a/x.avif", "image/avif"},
      {"/a/x.bmp", "image/bmp"},
      {"/a/x.ico", "image/x-icon"},
      {"/a/x.html", "application/octet-stream"},
      {"/a/png", "application/octet-stream"},
      {"/a.png/x", "application/octet-stream"},
      {"/a/x.png.js", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(asset_content_type(path), type) << path;
}

TEST_F(FileCommandsTest, AddingAFolderOpensItToTheImageSchemeForGood) {
  const std::string docs = tree.dir("docs");
  const std::string png = tree.file("docs/a.png", "png");
  EXPECT_EQ(resolve_asset_request(assets, png).error(), 403);
  add_root(docs);
  EXPECT_EQ(resolve_asset_request(assets, png).value().path, png);
  // Removing the root does not withdraw the asset permission, so the same path still resolves
  // afterwards.
  value("remove_root", {{"path", docs}});
  EXPECT_EQ(resolve_asset_request(assets, png).value().path, png);
}

}  // namespace
}  // namespace lumvar
