#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "watch/folder_registry.h"
#include "watch/fs_event.h"

namespace lumvar {

struct WatchedFile {
  // The path exactly as the page asked for it; events name the file so.
  std::string requested;
  // Canonical folder + "/" + the name as requested: where the file's events
  // come from.
  std::string path;
  bool operator==(const WatchedFile&) const = default;
};

struct WatchSet {
  // In request order; a file requested twice is listed twice.
  std::vector<WatchedFile> files;
  // The distinct folders of `files`, each with the folder up to which it is
  // followed.
  std::vector<WatchedFolder> folders;
};

// Gives the folder up to which `folder` may be followed (normally the
// outermost added folder holding it), or none when `folder` is out of scope.
using ScopeTop = std::function<std::optional<std::string>(const std::string& folder)>;

// Keeps the requested paths whose folder is in scope: an existing folder, or
// a missing one whose deepest existing ancestor resolves into scope (it is
// followed until it appears). The rest are left out without a word.
WatchSet resolve_watch_set(const std::vector<std::string>& requested, const ScopeTop& top_of);

// The requested names of the files of `watched` that some event names,
// compared component by component, each once, in list order. An event on a
// folder (gone, back, rescanned) names every file directly inside it.
std::vector<std::string> changed_files(const std::vector<WatchedFile>& watched, const std::vector<FsEvent>& events);

}  // namespace lumvar
