/*
 * Keeps the list of added folders in AppState and decides whether a path lies under one of them.
 * add_root stores canonical paths, so ensure_in_roots canonicalises its argument before in_roots
 * compares it with them as given.
 */
#include "files/roots.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/os_error.h"
#include "files/paths.h"
#include "files/text_form.h"

namespace lumvar {

NodeEntry node_entry(const std::string& canonical_path) {
  return NodeEntry{text_form(canonical_path), text_form(last_component(canonical_path))};
}

Result<NodeEntry, std::string> add_root(AppState& state, AssetScope& assets, const std::string& path) {
  Result<std::string, int> canonical = canonicalize(path);
  if (!canonical) return fail("Cannot open folder: " + os_error_text(canonical.error()));
  const std::string& folder = canonical.value();
  struct stat info {};
  // A failed stat and a non-directory give the same error, and both return before the scope or the
  // list changes.
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return fail("Not a folder");
  // Allowed on every call, also for a folder that already is a root, so the
  // scope can never lag behind the list.
  assets.allow(folder);
  state.roots.with([&](std::vector<std::string>& roots) {
    if (std::ranges::find(roots, folder) == roots.end()) roots.push_back(folder);
  });
  return node_entry(folder);
}

void remove_root(AppState& state, const std::string& path) {
  state.roots.with([&](std::vector<std::string>& roots) {
    // Roots are stored as raw bytes, so one call can erase several: "/a\xFF" and "/a\xFE" both
    // have the text form "/a" plus one U+FFFD.
    std::erase_if(roots, [&](const std::string& root) { return text_form(root) == path; });
  });
}

Result<std::string, std::string> ensure_in_roots(const AppState& state, const std::string& path) {
  const bool none = state.roots.with([](const std::vector<std::string>& roots) { return roots.empty(); });
  // Answered before canonicalising, so with no roots even a nonexistent path gets this error.
  if (none) return fail("No folder has been added");
  Result<std::string, int> canonical = canonicalize(path);
  if (!canonical) return fail("Cannot resolve path: " + os_error_text(canonical.error()));
  if (!in_roots(state, canonical.value())) return fail(kOutsideTheFolders);
  return std::move(canonical).value();
}

bool in_roots(const AppState& state, const std::string& path) {
  return state.roots.with([&](const std::vector<std::string>& roots) {
    // An empty list gives false.
    return std::ranges::any_of(roots, [&](const std::string& root) { return path_within(path, root); });
  });
}

}  // namespace lumvar
