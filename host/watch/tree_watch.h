#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/events.h"
#include "watch/fs_event.h"
#include "watch/watch_set.h"
#include "watch/watcher.h"

namespace lumvar {

// The most folders the tree's watcher registers. A tree opened thousands of
// folders deep must not use up the system's inotify watches, which the open
// documents need too; folders beyond this are kept current by the tree's
// refresh on focus and its refresh button.
inline constexpr std::size_t kMaxTreeFolders = 2000;

// What the page asked to have watched: the folders its tree shows open, and
// the "hide folders without Markdown" rule its listings use.
struct TreeRequest {
  std::vector<std::string> paths;
  bool hide_empty = false;
};

// One folder the tree's watcher registers.
struct TreeFolder {
  // Canonical: where its events come from.
  std::string path;
  // The open folders, as the page named them, whose listing a change of this
  // folder's entries can alter: the folder itself when it is open, and, while
  // empty folders are hidden, the open folder holding it (a folder that gains
  // its first Markdown file appears there, one that loses its last goes).
  std::vector<std::string> reports;
  // Shown open in the tree, rather than watched only for its parent's sake.
  bool open = false;
  // Levels below the added folder that holds it; nearer folders are watched first.
  std::size_t depth = 0;
};

// The folders to register for `request`: each requested folder that exists
// in scope (`top_of` gives the added folder holding it), and, while empty
// folders are hidden, the subfolders a listing of it could show or hide.
// Nearest the added folders first, open ones before their neighbours'
// subfolders, at most `cap`.
std::vector<TreeFolder> resolve_tree_folders(const TreeRequest& request, const ScopeTop& top_of, std::size_t cap);

// Keeps the events that can change what a listing of a watched folder shows
// (Markdown files and folders coming, going or being renamed; the folder
// itself gone, back or rescanned) and turns each into one event naming the
// folder, so a burst of 500 new files is one pending change per folder.
// `folder` is set on the result when, with empty folders hidden, a folder
// appeared in an open one: it must be watched to tell when it stops being
// empty.
EventShaper tree_event_shaper(bool hide_empty, std::set<std::string> open_folders);

struct TreeChanges {
  // Open folders to list again, as the page named them, each once.
  std::vector<std::string> folders;
  // A folder appeared that the watcher should take in.
  bool new_folder = false;
};
TreeChanges tree_changes(const std::vector<TreeFolder>& folders, const std::vector<FsEvent>& events);

// The tree watcher's callback: one "lumvar://dir-changed" per open folder a
// batch touches (payload: the folder as the page named it), posted to `loop`.
// Errors only go to standard error: the tree falls back to its refresh on
// focus, and a notice would say nothing the user can act on. `on_new_folder`
// runs on the watcher's thread. Borrows `events` and `loop`.
BatchCallback deliver_tree_to_page(std::vector<TreeFolder> folders, EventSink& events, MainLoop& loop,
                                   std::function<void()> on_new_folder);

}  // namespace lumvar
