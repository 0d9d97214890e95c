/*
 * Decides which folders the page's tree needs watched, and tells the page which open folders to
 * list again. `resolve_tree_folders` builds the folder list, and the shaper reduces each raw event
 * to a rescan of the folder holding the entry. `tree_changes` then looks those folders up in the
 * list to find the names the page knows them by. That lookup compares whole paths, so it relies on
 * the shaper having replaced entry names by their folders.
 */
#include "watch/tree_watch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "files/dir_entries.h"
#include "files/markdown.h"
#include "files/paths.h"
#include "files/text_form.h"

namespace lumvar {
namespace {

// Expects `path` to be `top` or below it; otherwise the subtraction could go negative and wrap to
// a huge depth. From "/a", "/a/b/c" is 3 - 1 = 2 levels down; "/" counts as zero slashes, so "/a"
// is 1 level below it.
std::size_t levels_below(const std::string& path, const std::string& top) {
  const auto slashes = [](const std::string& p) { return std::count(p.begin(), p.end(), '/'); };
  return path == top ? 0 : static_cast<std::size_t>(slashes(path) - (top == "/" ? 0 : slashes(top)));
}

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

void add_once(std::vector<std::string>& list, const std::string& item) {
  if (std::ranges::find(list, item) == list.end()) list.push_back(item);
}

// The open folders of the request that exist in scope, by canonical path.
std::vector<TreeFolder> open_folders(const TreeRequest& request, const ScopeTop& top_of) {
  std::vector<TreeFolder> out;
  std::set<std::string> seen;
  for (const std::string& requested : request.paths) {
    if (requested.empty() || requested.front() != '/') continue;
    // Resolved before the checks, so that the folder test, the scope test and the stored path all
    // concern the same real folder, whatever links the request went through.
    const Result<std::string, int> canonical = canonicalize(requested);
    if (!canonical) continue;
    struct stat info {};
    if (::stat(canonical.value().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    const std::optional<std::string> top = top_of(canonical.value());
    if (!top) continue;
    if (!seen.insert(canonical.value()).second) continue;
    out.push_back({canonical.value(), {requested}, true, levels_below(canonical.value(), *top)});
  }
  return out;
}

// The subfolders of each open folder that its listing may show or hide by
// their content: what a listing walks, less what it never shows.
void add_subfolders(std::vector<TreeFolder>& folders) {
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < folders.size(); ++i) index[folders[i].path] = i;
  // Fixed before the loop because the list grows inside it: only open folders are read, and the
  // subfolders appended here are not descended into.
  const std::size_t open_count = folders.size();
  for (std::size_t i = 0; i < open_count; ++i) {
    Result<OpenFolder, int> read = read_folder(folders[i].path);
    if (!read) continue;
    for (const DirEntry& entry : read.value().entries) {
      if (entry.kind != EntryKind::Folder || is_skipped_name(entry.name)) continue;
      if (is_cache_dir_at(read.value().fd.get(), entry.name)) continue;
      const std::string path = join_path(folders[i].path, entry.name);
      // The front entry is the folder's own requested name; names of parents are only ever
      // appended behind it.
      const std::string parent_name = folders[i].reports.front();
      // With "/a" and "/a/b" both open, "/a/b" keeps its single entry and reports to both, since a
      // change in it can alter either listing.
      if (const auto found = index.find(path); found != index.end()) {
        add_once(folders[found->second].reports, parent_name);
        continue;
      }
      index[path] = folders.size();
      folders.push_back({path, {parent_name}, false, folders[i].depth + 1});
    }
  }
}

bool changes_listing(FsEventKind kind) {
  switch (kind) {
    // Entries that come, go or change names change what a listing shows.
    case FsEventKind::Created:
    case FsEventKind::Removed:
    case FsEventKind::RenamedFrom:
    case FsEventKind::RenamedTo:
    case FsEventKind::Renamed:
      return true;
    // Writes to a file change its content, never the listing.
    case FsEventKind::DataModified:
    case FsEventKind::MetadataModified:
    case FsEventKind::WriteClosed:
      return false;
    // The folder itself: handled before entries are looked at.
    case FsEventKind::FolderGone:
    case FsEventKind::FolderReturned:
    case FsEventKind::FolderRescan:
    case FsEventKind::QueueOverflow:
      return true;
  }
  return true;
}

bool arrives(FsEventKind kind) {
  return kind == FsEventKind::Created || kind == FsEventKind::RenamedTo || kind == FsEventKind::Renamed;
}

}  // namespace

std::vector<TreeFolder> resolve_tree_folders(const TreeRequest& request, const ScopeTop& top_of, std::size_t cap) {
  std::vector<TreeFolder> folders = open_folders(request, top_of);
  if (request.hide_empty) add_subfolders(folders);
  // Sorting comes before the cut, so a list over `cap` loses its deepest folders first, and at
  // equal depth those that are not open.
  std::ranges::stable_sort(folders, [](const TreeFolder& a, const TreeFolder& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.open && !b.open;
  });
  if (folders.size() > cap) folders.resize(cap);
  return folders;
}

EventShaper tree_event_shaper(bool hide_empty, std::set<std::string> open_folders) {
  return [hide_empty, open = std::move(open_folders)](FsEvent event) -> std::optional<FsEvent> {
    // All three folder kinds end as the same rescan, so the debouncer can merge them when they
    // name the same folder. A queue overflow is not among them: it has no paths and is dropped at
    // the end.
    if (is_folder_event(event.kind)) return FsEvent{FsEventKind::FolderRescan, std::move(event.paths)};
    if (!changes_listing(event.kind)) return std::nullopt;
    FsEvent out{FsEventKind::FolderRescan, {}};
    for (const std::string& path : event.paths) {
      const std::string_view name = last_component(path);
      // Each name is judged alone: renaming "a.md" to "a.txt" still reports the folder, because
      // the old name was a Markdown file.
      if (is_skipped_name(name) || (!event.folder && !is_markdown(name))) continue;
      const std::string folder = parent_of(path);
      add_once(out.paths, folder);
      const bool is_last = &path == &event.paths.back();
      // For a rename only the last path is an arrival, so a folder moved out of an open folder
      // into one that is not open leaves the flag unset.
      if (hide_empty && event.folder && arrives(event.kind) && is_last && open.contains(folder)) out.folder = true;
    }
    if (out.paths.empty()) return std::nullopt;
    return out;
  };
}

// An event for "/a/b", watched only for its open parent "/a", yields "/a" as the page named it.
// Paths that are not registered add no folder, yet their event can still set `new_folder`.
TreeChanges tree_changes(const std::vector<TreeFolder>& folders, const std::vector<FsEvent>& events) {
  TreeChanges out;
  for (const FsEvent& event : events) {
    out.new_folder = out.new_folder || event.folder;
    for (const std::string& path : event.paths) {
      const auto found = std::ranges::find(folders, path, &TreeFolder::path);
      if (found == folders.end()) continue;
      for (const std::string& report : found->reports) add_once(out.folders, report);
    }
  }
  return out;
}

BatchCallback deliver_tree_to_page(std::vector<TreeFolder> folders, EventSink& events, MainLoop& loop,
                                   std::function<void()> on_new_folder) {
  return [folders = std::move(folders), &events, &loop,
          on_new_folder = std::move(on_new_folder)](const WatchBatch& batch) {
    for (const std::string& error : batch.errors) std::fprintf(stderr, "[lumvar] tree watcher: %s\n", error.c_str());
    const TreeChanges changes = tree_changes(folders, batch.events);
    for (const std::string& folder : changes.folders) {
      // A failed emit is of no consequence to the watcher, so it is ignored.
      loop.post([&events, payload = text_form(folder)] { (void)events.emit(kEventDirChanged, Json(payload)); });
    }
    // Runs after the posts above, still inside the callback; an empty function is allowed and
    // skipped.
    if (changes.new_folder && on_new_folder) on_new_folder();
  };
}

}  // namespace lumvar
