#include "watch/watch_commands.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "core/asset_scope.h"
#include "watch/page_delivery.h"
#include "watch/tree_watch.h"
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

// The tree's last request, so the host can watch it again by itself: after a
// new folder appears in an open one, and after giving way to the open files.
struct TreeRequests {
  Guarded<std::pair<TreeRequest, std::uint64_t>> last;  // the request and its number
};

struct WatchContext {
  AppState& state;
  EventSink& events;
  MainLoop& loop;
  std::shared_ptr<TreeRequests> tree = std::make_shared<TreeRequests>();
};

Status<> start_tree_watch(const WatchContext& context, const TreeRequest& request, std::uint64_t number);

// A folder appeared that the tree's watcher should take in: watch the same
// request again, unless the page has sent a newer one meanwhile.
std::function<void()> rewatch_later(const WatchContext& context, std::uint64_t number) {
  return [context, number] {
    context.loop.post([context, number] {
      auto [request, current] = context.tree->last.with([](const auto& last) { return last; });
      if (current != number) return;
      if (Status<> started = start_tree_watch(context, request, number); !started) {
        std::fprintf(stderr, "[lumvar] tree watcher: %s\n", started.error().c_str());
      }
    });
  };
}

Status<> start_tree_watch(const WatchContext& context, const TreeRequest& request, std::uint64_t number) {
  AppState& state = context.state;
  std::vector<TreeFolder> folders = resolve_tree_folders(
      request, [&state](const std::string& folder) { return outermost_root(state, folder); }, kMaxTreeFolders);
  if (folders.empty()) {
    state.tree_watcher.with([](std::unique_ptr<WatchHandle>& active) { active.reset(); });
    return Done{};
  }
  std::vector<WatchedFolder> watched;
  std::set<std::string> open;
  for (const TreeFolder& folder : folders) {
    // Each folder's own parent is watched when it is open; nothing above
    // needs following.
    watched.push_back({folder.path, folder.path});
    if (folder.open) open.insert(folder.path);
  }
  WatcherTuning tuning{.skip_unwatchable = true, .shape = tree_event_shaper(request.hide_empty, std::move(open))};
  auto deliver = deliver_tree_to_page(std::move(folders), context.events, context.loop, rewatch_later(context, number));
  auto started = Watcher::start(watched, DebounceTimes{}, std::move(deliver), std::move(tuning));
  if (!started) return fail(std::move(started).error());
  state.tree_watcher.with([&](std::unique_ptr<WatchHandle>& active) { active = std::move(started).value(); });
  return Done{};
}

Outcome watch_dirs(const WatchContext& context, TreeRequest request) {
  const std::uint64_t number = context.tree->last.with([&](auto& last) {
    last = {request, last.second + 1};
    return last.second;
  });
  // The old watcher keeps running until the new one is complete, so nothing
  // that happens meanwhile is missed.
  if (Status<> started = start_tree_watch(context, request, number); !started) {
    return reject_text("Failed to watch folders: " + started.error());
  }
  return Json(nullptr);
}

Outcome watch_files(const WatchContext& context, const std::vector<std::string>& paths) {
  AppState& state = context.state;
  WatchSet set =
      resolve_watch_set(paths, [&state](const std::string& folder) { return outermost_root(state, folder); });
  if (set.files.empty()) {
    state.watcher.with([](std::unique_ptr<WatchHandle>& active) { active.reset(); });
    return Json(nullptr);
  }
  const auto start = [&] {
    return Watcher::start(set.folders, DebounceTimes{}, deliver_to_page(set.files, context.events, context.loop));
  };
  // The new watcher is complete before the old one is touched, so a failure
  // leaves the old one running as it was.
  auto started = start();
  if (!started) {
    // The open documents come first: when the tree's watches stand in their
    // way, the tree lets go of them, and takes what is left afterwards.
    const bool tree_released = state.tree_watcher.with(
        [](std::unique_ptr<WatchHandle>& tree) { return std::exchange(tree, nullptr) != nullptr; });
    if (!tree_released) return reject_text("Failed to start watching: " + started.error());
    started = start();
    auto [request, number] = context.tree->last.with([](const auto& last) { return last; });
    (void)start_tree_watch(context, request, number);
    if (!started) return reject_text("Failed to start watching: " + started.error());
  }
  state.watcher.with([&](std::unique_ptr<WatchHandle>& active) { active = std::move(started).value(); });
  return Json(nullptr);
}

}  // namespace

void register_watch_commands(CommandTable& table, AppState& state, EventSink& events, MainLoop& loop) {
  const WatchContext context{state, events, loop};
  table.add("watch_files", {{"paths", ArgType::StringArray}},
            [context](const Args& args) { return watch_files(context, args.strings("paths")); });
  table.add("watch_dirs", {{"paths", ArgType::StringArray}, {"hideEmpty", ArgType::Boolean}},
            [context](const Args& args) {
              return watch_dirs(context, TreeRequest{args.strings("paths"), args.boolean("hideEmpty")});
            });
}

}  // namespace lumvar
