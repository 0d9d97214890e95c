/*
 * Decides by text comparison whether a canonical path lies in an allowed folder.
 * AssetScope::allow() looks for a duplicate and inserts within one guarded call, so two threads
 * cannot both add the same folder.
 */
#include "core/asset_scope.h"

#include <algorithm>

namespace lumvar {

bool path_within(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.empty()) return false;
  if (folder == "/") return path.front() == '/';
  if (folder.back() == '/') folder.remove_suffix(1);
  if (!path.starts_with(folder)) return false;
  // The prefix must end at a component boundary: for "/docs", the path "/docs2/x" has '2' at index
  // 5 and is refused.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

void AssetScope::allow(const std::string& canonical_folder) {
  folders_.with([&](std::vector<std::string>& folders) {
    if (std::ranges::find(folders, canonical_folder) == folders.end()) {
      folders.push_back(canonical_folder);
    }
  });
}

bool AssetScope::allows(std::string_view canonical_path) const {
  return folders_.with([&](const std::vector<std::string>& folders) {
    return std::ranges::any_of(folders, [&](const std::string& folder) { return path_within(canonical_path, folder); });
  });
}

}  // namespace lumvar
