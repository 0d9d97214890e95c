#pragma once

#include <functional>
#include <string>
#include <vector>

#include "watch/fs_event.h"

namespace lumvar {

struct WatchSet {
  // Canonical folder + "/" + the name as requested, in request order; a file
  // requested twice is listed twice.
  std::vector<std::string> files;
  // The distinct folders of `files`, the only paths registered with the OS.
  std::vector<std::string> folders;
};

// Keeps the requested paths whose folder resolves to an existing folder for
// which `in_scope` holds; the rest are left out without a word.
WatchSet resolve_watch_set(const std::vector<std::string>& requested,
                           const std::function<bool(const std::string&)>& in_scope);

// The distinct files of `watched` that some path of `events` names, compared
// component by component, in list order.
std::vector<std::string> changed_files(const std::vector<std::string>& watched, const std::vector<FsEvent>& events);

}  // namespace lumvar
