#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/guarded.h"

namespace lumvar {

// What AppState holds of the active file watcher. The watcher itself lives in
// the watch library, which the core does not depend on; destroying the handle
// stops the watcher's thread and removes its watches.
class WatchHandle {
 public:
  virtual ~WatchHandle() = default;
};

// The host's one shared state, created empty at start-up and alive until the
// process ends. Every non-atomic member has its own mutex, and no operation
// holds two of them at once.
struct AppState {
  // Added folders: canonical absolute paths in the order added, no duplicates.
  Guarded<std::vector<std::string>> roots;
  // The active watcher of the open files, or none.
  Guarded<std::unique_ptr<WatchHandle>> watcher;
  // The active watcher of the folders the tree shows open, or none. Kept
  // apart from the files' watcher so the tree can never cost them a watch.
  Guarded<std::unique_ptr<WatchHandle>> tree_watcher;
  // Paths handed over by the desktop and not yet taken by the page.
  Guarded<std::vector<std::string>> pending_open_paths;
  // Monotonic time of the last Print menu request, consumed by print_webview.
  Guarded<std::optional<std::chrono::steady_clock::time_point>> print_requested_at;
  // Mirrors the menu's check item; read and written without a lock.
  std::atomic<bool> always_on_top{false};
};

}  // namespace lumvar
