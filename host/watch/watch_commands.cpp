#include "watch/watch_commands.h"

#include <optional>

#include "core/asset_scope.h"
#include "watch/page_delivery.h"
#include "watch/watch_set.h"
#include "watch/watcher.h"

namespace lumvar {
namespace {

// The outermost added folder holding `folder`: the watcher follows a watched
// folder through the removal and re-creation of the folders above it, but
// never above the folders the user added.
std::optional<std::string> outermost_root(const AppState& state, const std::string& folder) {
  return state.roots.with([&](const std::vector<std::string>& roots) {
    std::optional<std::string> top;
    for (const std::string& root : roots) {
      if (path_within(folder, root) && (!top || root.size() < top->size())) top = root;
    }
    return top;
  });
}

Outcome watch_files(AppState& state, EventSink& events, MainLoop& loop, const std::vector<std::string>& paths) {
  WatchSet set =
      resolve_watch_set(paths, [&state](const std::string& folder) { return outermost_root(state, folder); });
  if (set.files.empty()) {
    state.watcher.with([](std::unique_ptr<WatchHandle>& active) { active.reset(); });
    return Json(nullptr);
  }
  // The new watcher is complete before the old one is touched, so a failure
  // leaves the old one running as it was.
  auto started = Watcher::start(set.folders, DebounceTimes{}, deliver_to_page(std::move(set.files), events, loop));
  if (!started) return reject_text("Failed to start watching: " + started.error());
  state.watcher.with([&](std::unique_ptr<WatchHandle>& active) { active = std::move(started).value(); });
  return Json(nullptr);
}

}  // namespace

void register_watch_commands(CommandTable& table, AppState& state, EventSink& events, MainLoop& loop) {
  table.add("watch_files", {{"paths", ArgType::StringArray}}, [&state, &events, &loop](const Args& args) {
    return watch_files(state, events, loop, args.strings("paths"));
  });
}

}  // namespace lumvar
