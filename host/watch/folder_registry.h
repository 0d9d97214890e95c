#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "watch/inotify_translator.h"

namespace lumvar {

// A folder whose files are watched, and how far up the watcher may follow it.
struct WatchedFolder {
  // The folder's canonical path; for a folder that does not exist at the
  // moment, where it would be (its deepest existing ancestor resolved).
  std::string path;
  // `path` itself or a folder above it, normally the outermost added folder
  // that holds it. Every folder from here down to `path` is watched too, so
  // that the removal, renaming or re-creation of any of them is seen.
  std::string top;
};

// The inotify watches behind a set of watched folders. Build tools and
// generators delete and re-create whole folders (rm -rf out && mkdir out), and
// a watch on a deleted folder is gone for good; so besides each watched folder
// the registry keeps the folders between it and its top under watch, and
// after any change to one of them watches whatever is now at each path.
//
// Borrows the inotify descriptor and the translator, which must outlive it.
// Not thread-safe: the watcher's thread alone uses it once running.
class FolderRegistry {
 public:
  FolderRegistry(int inotify, InotifyTranslator& translator) : inotify_(inotify), translator_(translator) {}

  // Registers the folders. Fails, naming the folder, when an existing watched
  // folder cannot be watched; folders that are missing now are followed from
  // the nearest existing folder above them.
  Status<> start(const std::vector<WatchedFolder>& folders);

  // Whether `path` is one of the folders kept under watch (a watched folder or
  // one of the folders above it up to its top).
  bool is_followed(const std::string& path) const;

  struct Resync {
    // Watched folders now watched at a different folder than before: created
    // again, or replaced by another one. Their files may have changed unseen.
    std::vector<std::string> returned;
    // Watched folders that had a watch and now stand nowhere: deleted, or
    // moved away with a folder above them. Their files are gone.
    std::vector<std::string> gone;
    // Watched folders that exist but cannot be watched; reported once each
    // until they can be again.
    std::vector<std::string> errors;
  };
  // Watches whatever stands at each followed path now, from the tops down, and
  // drops watches on folders that moved away or are no longer needed.
  Resync resync();

  // The watched folders, in the order given.
  const std::vector<std::string>& watched() const { return watched_; }

 private:
  struct Node {
    std::string path;
    bool watched = false;  // a watched folder, not only a folder above one
    int descriptor = -1;   // the current watch, or -1 while the folder is missing
    int failure = 0;       // the errno last reported for it, to report it once
  };
  // Adds the watch for `node`: its descriptor, or minus the errno.
  int add_watch(const Node& node) const;

  int inotify_;
  InotifyTranslator& translator_;
  std::vector<Node> nodes_;  // parents before their children
  std::vector<std::string> watched_;
};

}  // namespace lumvar
