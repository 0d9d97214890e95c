#include "files/listing.h"

#include <algorithm>

#include "core/os_error.h"
#include "files/dir_entries.h"
#include "files/markdown.h"
#include "files/paths.h"
#include "files/roots.h"
#include "files/subtree.h"

namespace lumvar {
namespace {

// Whether a subfolder is listed. Checks with `hide_empty` draw on the
// listing's shared budget; once it is spent, a subfolder with any entry comes
// back Undecided and stays visible.
bool keeps_folder(const std::string& folder, bool hide_empty, std::size_t& budget) {
  if (is_cache_dir(folder)) return false;
  if (!hide_empty) return true;
  const std::size_t lent = std::min(budget, SUBTREE_VISIT_BUDGET);
  std::size_t left = lent;
  const SubtreeVerdict verdict = subtree_has_markdown(folder, 0, left);
  budget -= lent - left;
  return verdict != SubtreeVerdict::Absent;
}

}  // namespace

Result<DirListing, std::string> list_dir(const AppState& state, const std::string& path, bool hide_empty) {
  Result<std::string, std::string> canonical = ensure_in_roots(state, path);
  if (!canonical) return fail(std::move(canonical).error());
  const std::string& folder = canonical.value();
  Result<OpenFolder, int> opened = read_folder(folder);
  if (!opened) return fail("Failed to read directory: " + os_error_text(opened.error()));
  std::vector<DirEntry>& entries = opened.value().entries;
  sort_entries(entries);

  DirListing listing;
  std::size_t budget = LIST_VISIT_BUDGET;
  for (const DirEntry& entry : entries) {
    // Counted before any filtering: an entry that would be skipped anyway
    // still marks the listing as cut short.
    if (listing.dirs.size() + listing.files.size() >= MAX_LIST_ENTRIES) {
      listing.truncated = true;
      break;
    }
    if (is_skipped_name(entry.name)) continue;
    const std::string child = join_path(folder, entry.name);
    if (entry.kind == EntryKind::Folder) {
      if (keeps_folder(child, hide_empty, budget)) listing.dirs.push_back(node_entry(child));
    } else if (entry.kind == EntryKind::File && is_markdown(entry.name)) {
      listing.files.push_back(node_entry(child));
    }
  }
  return listing;
}

}  // namespace lumvar
