#include "files/subtree.h"

#include <vector>

#include "files/dir_entries.h"
#include "files/markdown.h"

namespace lumvar {
namespace {

SubtreeVerdict scan(const OpenFolder& folder, int depth, std::size_t& budget);

// The verdict for the folder `name` inside `parent_fd`. A tagged cache folder
// is skipped, which weighs exactly like Absent with its parent. The tag is
// only opened when the listing shows one, so an ordinary folder costs no
// extra system call; a folder that cannot be listed is still asked by name.
SubtreeVerdict check_subfolder(int parent_fd, const std::string& name, int depth, std::size_t& budget) {
  const auto unreadable = [&] {
    return is_cache_dir_at(parent_fd, name) ? SubtreeVerdict::Absent : SubtreeVerdict::Undecided;
  };
  if (depth > MAX_WALK_DEPTH) return unreadable();
  Result<OpenFolder, int> folder = read_folder_at(parent_fd, name);
  if (!folder) return unreadable();
  const OpenFolder& opened = folder.value();
  if (contains_entry(opened.entries, "CACHEDIR.TAG") && is_cache_dir_at(opened.fd.get())) return SubtreeVerdict::Absent;
  return scan(opened, depth, budget);
}

SubtreeVerdict scan(const OpenFolder& folder, int depth, std::size_t& budget) {
  std::vector<const std::string*> subfolders;
  for (const DirEntry& entry : folder.entries) {
    if (budget == 0) return SubtreeVerdict::Undecided;
    --budget;
    if (is_skipped_name(entry.name)) continue;
    if (entry.kind == EntryKind::Folder) {
      subfolders.push_back(&entry.name);
    } else if (entry.kind == EntryKind::File && is_markdown(entry.name)) {
      return SubtreeVerdict::Present;
    }
  }
  bool undecided = false;
  for (const std::string* name : subfolders) {
    const SubtreeVerdict verdict = check_subfolder(folder.fd.get(), *name, depth + 1, budget);
    if (verdict == SubtreeVerdict::Present) return verdict;
    undecided = undecided || verdict == SubtreeVerdict::Undecided;
  }
  return undecided ? SubtreeVerdict::Undecided : SubtreeVerdict::Absent;
}

}  // namespace

SubtreeVerdict subtree_has_markdown(const std::string& folder, int depth, std::size_t& budget) {
  if (depth > MAX_WALK_DEPTH) return SubtreeVerdict::Undecided;
  const Result<OpenFolder, int> opened = read_folder(folder);
  if (!opened) return SubtreeVerdict::Undecided;
  return scan(opened.value(), depth, budget);
}

}  // namespace lumvar
