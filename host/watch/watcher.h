#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "core/fd.h"
#include "core/result.h"
#include "watch/debouncer.h"
#include "watch/folder_registry.h"
#include "watch/fs_event.h"
#include "watch/inotify_translator.h"

namespace lumvar {

// Watches a fixed set of folders, non-recursively, through one inotify
// instance, and delivers debounced batches to its callback on a thread of its
// own. A watched folder that is deleted, moved away or re-created (or one of
// the folders above it, up to its top) is followed to whatever stands at its
// path, and a kernel queue overflow becomes a rescan of every watched folder.
// Destroying it stops the thread and removes every watch.
class Watcher final : public WatchHandle {
 public:
  // Registers every folder and starts the delivery thread. On failure
  // nothing stays registered and the error describes the first step that
  // failed.
  static Result<std::unique_ptr<Watcher>> start(const std::vector<WatchedFolder>& folders, DebounceTimes times,
                                                BatchCallback callback);
  ~Watcher() override;

  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Only start() can make the key, so only start() constructs.
  class Key {
    friend class Watcher;
    Key() = default;
  };
  Watcher(Key /*only start()*/, Fd inotify, Fd wake, DebounceTimes times, BatchCallback callback);

 private:
  void run();
  // Reads everything the kernel has queued; false once reading has failed
  // for good.
  bool drain(Debouncer::Clock::time_point now);
  // Queues the translated events that can concern a watched file, and
  // follows the folders when one of them changed.
  void take_events(std::vector<FsEvent> events, Debouncer::Clock::time_point now);

  // Owned. The thread reads and writes everything below except `wake_` and
  // `stopping_`, which the destructor sets.
  Fd inotify_;
  Fd wake_;
  std::atomic<bool> stopping_{false};
  InotifyTranslator translator_;
  FolderRegistry registry_;
  Debouncer debouncer_;
  BatchCallback callback_;
  std::thread thread_;
};

}  // namespace lumvar
