#include "files/asset_request.h"

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "files/paths.h"
#include "files/text_form.h"

namespace lumvar {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes exactly once; a malformed escape makes the request
// invalid rather than being passed through as text.
std::optional<std::string> percent_decode(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out += encoded[i];
      continue;
    }
    if (i + 2 >= encoded.size()) return std::nullopt;
    const int high = hex_value(encoded[i + 1]);
    const int low = hex_value(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) out.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

// Where a path that does not resolve would be: its deepest existing ancestor
// resolved, then the rest as written. The rest may not climb with ".." or
// "." (there is no folder there to climb from), so such a path has no place.
std::optional<std::string> would_be_path(const std::string& path) {
  const std::vector<std::string_view> parts = components(path);
  for (std::size_t keep = parts.size(); keep-- > 0;) {
    std::string ancestor = "/";
    for (std::size_t i = 0; i < keep; ++i) ancestor = join_path(ancestor, parts[i]);
    const Result<std::string, int> resolved = canonicalize(ancestor);
    if (!resolved) continue;
    std::string out = resolved.value();
    for (std::size_t i = keep; i < parts.size(); ++i) {
      if (parts[i] == "." || parts[i] == "..") return std::nullopt;
      out = join_path(out, parts[i]);
    }
    return out;
  }
  return std::nullopt;
}

int missing_status(const AssetScope& scope, const std::string& path) {
  const std::optional<std::string> place = would_be_path(path);
  return place && scope.allows(*place) ? kAssetNotFound : kAssetForbidden;
}

}  // namespace

std::string asset_content_type(std::string_view path) {
  const std::string_view name = last_component(path);
  const auto dot = name.rfind('.');
  std::string extension(dot == std::string_view::npos ? "" : name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  struct Type {
    const char* extension;
    const char* content_type;
  };
  static constexpr Type kTypes[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},   {"webp", "image/webp"}, {"svg", "image/svg+xml"},
      {"avif", "image/avif"}, {"bmp", "image/bmp"},   {"ico", "image/x-icon"},
  };
  for (const Type& type : kTypes) {
    if (extension == type.extension) return type.content_type;
  }
  return "application/octet-stream";
}

Result<AssetFile, int> resolve_asset_request(const AssetScope& scope, std::string_view encoded_path) {
  const std::optional<std::string> decoded = percent_decode(encoded_path);
  // A NUL would cut the path short at the system boundary, and a name that is
  // not UTF-8 cannot have come from a link the page built from our text forms.
  if (!decoded || decoded->empty() || decoded->front() != '/' || decoded->find('\0') != std::string::npos ||
      !is_valid_utf8(*decoded)) {
    return fail(kAssetForbidden);
  }
  const Result<std::string, int> canonical = canonicalize(*decoded);
  if (!canonical) return fail(missing_status(scope, *decoded));
  const std::string& path = canonical.value();
  if (!scope.allows(path)) return fail(kAssetForbidden);
  // Folders, FIFOs and devices inside the scope are not images; a FIFO would
  // also block whoever reads it.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return fail(kAssetNotFound);
  return AssetFile{path, asset_content_type(path)};
}

}  // namespace lumvar
