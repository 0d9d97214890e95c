#pragma once

#include <string>
#include <string_view>

#include "core/asset_scope.h"
#include "core/result.h"

namespace lumvar {

// A local file the image scheme may serve.
struct AssetFile {
  std::string path;  // canonical
  std::string content_type;
};

inline constexpr int kAssetForbidden = 403;
inline constexpr int kAssetNotFound = 404;

// Answers one lumvar-asset://localhost/<percent-encoded absolute path> request
// from the path component as the web view hands it over (still encoded). The
// path is decoded once, resolved with every link followed, and served only
// when the result lies in the scope and is a regular file. Anything else is a
// status: 404 for a file missing inside the scope, 403 for all else, so a
// request never learns whether something exists outside the scope.
Result<AssetFile, int> resolve_asset_request(const AssetScope& scope, std::string_view encoded_path);

// The content type the image scheme sends for a file, by its extension.
std::string asset_content_type(std::string_view path);

}  // namespace lumvar
