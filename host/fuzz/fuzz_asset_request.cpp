// Feeds arbitrary request paths to the local-image scheme's resolution over a
// real tree full of links: links out of the added folders, into them, to
// their parents, in loops, dangling, relative and absolute. Property: a
// request is only ever answered with a regular file inside an added folder,
// and anything else is 403 or 404.
//
// Input: the request path as the web view hands it over (percent-encoded),
// below the fixture's own folder, so the corpus does not depend on where the
// fixture was made; "/../../etc/passwd" and the like still climb out of it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/asset_scope.h"
#include "files/asset_request.h"
#include "files/paths.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct Fixture {
  Fixture();
  ~Fixture() { std::filesystem::remove_all(base); }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  std::string base;  // canonical
  lumvar::AssetScope scope;
};

void file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  check(fd >= 0 && ::write(fd, "GIF89a", 6) == 6);
  ::close(fd);
}

void link(const std::string& target, const std::string& path) { check(::symlink(target.c_str(), path.c_str()) == 0); }

std::string percent_encoded(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '/' ||
        c == '-' || c == '_' || c == '.') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// base/
//   docs/            added   a.png, sub/b.png, sub/deep/c.png, pipe.png (a FIFO)
//     up -> ..                 (the base, outside)
//     out -> ../private        (outside)
//     abs -> <base>/private/secret.png
//     inside -> sub/b.png      (inside: allowed)
//     loop1 -> loop2, loop2 -> loop1
//     dangling -> nowhere.png
//     other -> ../notes        (the other added folder: allowed)
//   notes/           added   n.png
//   private/                 secret.png, back -> ../docs
//   docs2/                   not added; its name shares a prefix with docs
Fixture::Fixture() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumvar-fuzz-assets-XXXXXX";
  check(::mkdtemp(pattern.data()) != nullptr);
  auto canonical = lumvar::canonicalize(pattern);
  check(canonical.ok());
  base = canonical.value();
  const std::string& b = base;
  for (const char* dir : {"/docs", "/docs/sub", "/docs/sub/deep", "/notes", "/private", "/docs2"}) {
    check(::mkdir((b + dir).c_str(), 0755) == 0);
  }
  for (const char* name : {"/docs/a.png", "/docs/sub/b.png", "/docs/sub/deep/c.png", "/notes/n.png",
                           "/private/secret.png", "/docs2/x.png"}) {
    file(b + name);
  }
  check(::mkfifo((b + "/docs/pipe.png").c_str(), 0644) == 0);
  link("..", b + "/docs/up");
  link("../private", b + "/docs/out");
  link(b + "/private/secret.png", b + "/docs/abs");
  link("sub/b.png", b + "/docs/inside");
  link("loop2", b + "/docs/loop1");
  link("loop1", b + "/docs/loop2");
  link("nowhere.png", b + "/docs/dangling");
  link("../notes", b + "/docs/other");
  link("../docs", b + "/private/back");
  scope.allow(b + "/docs");
  scope.allow(b + "/notes");
}

const Fixture& fixture() {
  static const Fixture made;
  return made;
}

bool within_added(const std::string& path) {
  const Fixture& f = fixture();
  return lumvar::path_within(path, f.base + "/docs") || lumvar::path_within(path, f.base + "/notes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixture& f = fixture();
  const std::string request = percent_encoded(f.base) + std::string(reinterpret_cast<const char*>(data), size);
  const auto resolved = lumvar::resolve_asset_request(f.scope, request);
  if (!resolved) {
    check(resolved.error() == lumvar::kAssetForbidden || resolved.error() == lumvar::kAssetNotFound);
    return 0;
  }
  const std::string& path = resolved.value().path;
  // What is served is named canonically, lies in an added folder, and is a
  // regular file there, however the request was spelled.
  const auto real = lumvar::canonicalize(path);
  check(real.ok() && real.value() == path);
  check(within_added(path));
  struct stat info {};
  check(::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode));
  return 0;
}
