#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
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

// Turns an event of a watched folder into the one to queue, or drops it; runs
// on the watcher's thread before debouncing, so what it merges is merged
// before the quiet time is counted.
using EventShaper = std::function<std::optional<FsEvent>(FsEvent)>;

// How a watcher differs from the one that follows open files.
struct WatcherTuning {
  // Leave out folders the system refuses to watch instead of failing.
  bool skip_unwatchable = false;
  // None: every event is queued as it is.
  EventShaper shape;
};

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
                                                BatchCallback callback, WatcherTuning tuning = {});

  // The folders actually watched, in the order given.
  const std::vector<std::string>& watched() const { return registry_.watched(); }
  ~Watcher() override;

  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Only start() can make the key, so only start() constructs.
  class Key {
    friend class Watcher;
    Key() = default;
  };
  Watcher(Key /*only start()*/, Fd inotify, Fd wake, DebounceTimes times, BatchCallback callback, EventShaper shape);

 private:
  void run();
  // Reads everything the kernel has queued; false once reading has failed
  // for good.
  bool drain(Debouncer::Clock::time_point now);
  // Queues the translated events that can concern a watched file, and
  // follows the folders when one of them changed.
  void take_events(std::vector<FsEvent> events, Debouncer::Clock::time_point now);
  void queue(FsEvent event, Debouncer::Clock::time_point now);

  // Owned. The thread reads and writes everything below except `wake_` and
  // `stopping_`, which the destructor sets.
  Fd inotify_;
  Fd wake_;
  std::atomic<bool> stopping_{false};
  InotifyTranslator translator_;
  FolderRegistry registry_;
  Debouncer debouncer_;
  BatchCallback callback_;
  EventShaper shape_;
  std::thread thread_;
};

}  // namespace lumvar
