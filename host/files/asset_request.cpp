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

int missing_status(const AssetScope& scope, const std::string& path) {
  const std::optional<std::string> place = would_be_canonical(path);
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
