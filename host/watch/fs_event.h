#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumvar {

// What happened to an entry of a watched folder. The watch set reacts to all
// entry kinds alike; the kinds exist so the debouncer can merge repeats of
// one kind. The folder kinds name a folder and stand for every file in it.
enum class FsEventKind {
  Created,
  DataModified,
  MetadataModified,
  WriteClosed,
  RenamedFrom,  // paths: the old name; the new one is outside the watched folders
  RenamedTo,    // paths: the new name; the old one is outside the watched folders
  Renamed,      // paths: the old name, then the new name
  Removed,
  FolderGone,      // paths: a watched folder that was deleted, moved or unmounted
  FolderReturned,  // paths: a watched folder that exists again, watched anew; its files may be new
  FolderRescan,    // paths: a watched folder whose events were lost; its files may have changed
  QueueOverflow,   // no paths: the kernel dropped events; the watcher turns this into rescans
};

// Whether the event stands for every file directly inside the folder it names.
inline bool is_folder_event(FsEventKind kind) {
  return kind == FsEventKind::FolderGone || kind == FsEventKind::FolderReturned || kind == FsEventKind::FolderRescan;
}

struct FsEvent {
  FsEventKind kind;
  std::vector<std::string> paths;
  bool operator==(const FsEvent&) const = default;
};

// One delivery from the watcher: a list of events, or a list of error
// descriptions; never both, never neither.
struct WatchBatch {
  std::vector<FsEvent> events;
  std::vector<std::string> errors;
};

// Called on the watcher's own thread, one batch at a time.
using BatchCallback = std::function<void(const WatchBatch&)>;

}  // namespace lumvar
