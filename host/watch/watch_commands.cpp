#include "watch/watch_commands.h"

#include "files/roots.h"
#include "watch/page_delivery.h"
#include "watch/watch_set.h"
#include "watch/watcher.h"

namespace lumvar {
namespace {

Outcome watch_files(AppState& state, EventSink& events, MainLoop& loop, const std::vector<std::string>& paths) {
  WatchSet set = resolve_watch_set(paths, [&state](const std::string& folder) { return in_roots(state, folder); });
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
