#include "files/find.h"

#include "core/asset_scope.h"
#include "files/dir_entries.h"
#include "files/lower_case.h"
#include "files/markdown.h"
#include "files/text_form.h"

namespace lumvar {
namespace {

// One walk below one added folder. The walk keeps a single path buffer that
// grows by a component on the way down and shrinks on the way back, and opens
// each folder relative to its parent, so a deep tree costs no repeated path
// resolution and no per-entry path allocation.
class FindWalk {
 public:
  FindWalk(const std::string& folder, const std::string& root, const std::string& query, FindResult& result)
      : path_(folder), root_text_(text_form(root)), query_(query), result_(result) {
    if (path_within(folder, root)) rel_start_ = root.size() + (root.ends_with('/') ? 0 : 1);
  }

  void walk(OpenFolder& folder, int level) {
    sort_entries(folder.entries);
    for (const DirEntry& entry : folder.entries) {
      if (result_.matches.size() >= MAX_FIND_MATCHES) {
        result_.truncated = true;
        return;
      }
      if (is_skipped_name(entry.name)) continue;
      if (entry.kind == EntryKind::File && is_markdown(entry.name)) {
        consider(entry.name);
      } else if (entry.kind == EntryKind::Folder) {
        enter(folder.fd.get(), entry.name, level + 1);
      }
    }
  }

 private:
  // Appends one component to the path buffer for the guard's lifetime.
  class Component {
   public:
    Component(std::string& path, const std::string& name) : path_(path), mark_(path.size()) {
      if (path_.empty() || path_.back() != '/') path_ += '/';
      path_ += name;
    }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() { path_.resize(mark_); }

   private:
    std::string& path_;
    std::size_t mark_;
  };

  void consider(const std::string& name) {
    const Component file(path_, name);
    std::string rel = text_form(std::string_view(path_).substr(rel_start_));
    if (!query_.empty() && lower_for_match(rel).find(query_) == std::string::npos) return;
    result_.matches.push_back(MatchEntry{text_form(path_), std::move(rel), root_text_});
  }

  // A folder that cannot be read counts as skipped unless it is a tagged
  // cache folder, which the walk would have passed over anyway.
  void enter(int parent_fd, const std::string& name, int level) {
    if (level > MAX_WALK_DEPTH) return;
    const Component folder_path(path_, name);
    Result<OpenFolder, int> folder = read_folder_at(parent_fd, name);
    if (!folder) {
      if (!is_cache_dir_at(parent_fd, name)) ++result_.skipped_dirs;
      return;
    }
    OpenFolder& opened = folder.value();
    if (contains_entry(opened.entries, "CACHEDIR.TAG") && is_cache_dir_at(opened.fd.get())) return;
    walk(opened, level);
  }

  std::string path_;
  const std::string root_text_;
  const std::string& query_;
  FindResult& result_;
  std::size_t rel_start_ = 0;
};

}  // namespace

void walk_find(const std::string& folder, const std::string& root, int level, const std::string& lowered_query,
               FindResult& result) {
  if (level > MAX_WALK_DEPTH) return;
  Result<OpenFolder, int> opened = read_folder(folder);
  if (!opened) {
    ++result.skipped_dirs;
    return;
  }
  FindWalk(folder, root, lowered_query, result).walk(opened.value(), level);
}

FindResult find_files(const AppState& state, const std::string& query) {
  // Walk a copy so the lock is not held during the walk.
  const std::vector<std::string> roots = state.roots.with([](const std::vector<std::string>& list) { return list; });
  const std::string lowered = lower_for_match(text_form(query));
  FindResult result;
  for (const std::string& root : roots) {
    if (result.truncated) break;
    walk_find(root, root, 0, lowered, result);
  }
  return result;
}

}  // namespace lumvar
