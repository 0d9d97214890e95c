#pragma once

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "core/fd.h"
#include "core/result.h"
#include "watch/debouncer.h"
#include "watch/fs_event.h"
#include "watch/inotify_translator.h"

namespace lumvar {

// Watches a fixed set of folders, non-recursively, through one inotify
// instance, and delivers debounced batches to its callback on a thread of its
// own. Destroying it stops the thread and removes every watch.
class Watcher final : public WatchHandle {
 public:
  // Registers every folder (canonical paths of existing folders) and starts
  // the delivery thread. On failure nothing stays registered and the error
  // describes the first step that failed.
  static Result<std::unique_ptr<Watcher>> start(const std::vector<std::string>& folders, DebounceTimes times,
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
  Status<> add_folder(const std::string& folder);
  void run();
  // Reads everything the kernel has queued; false once reading has failed
  // for good.
  bool drain(Debouncer::Clock::time_point now);

  // Owned. The thread reads and writes everything below except `wake_`,
  // which the destructor signals.
  Fd inotify_;
  Fd wake_;
  InotifyTranslator translator_;
  Debouncer debouncer_;
  BatchCallback callback_;
  std::thread thread_;
};

}  // namespace lumvar
