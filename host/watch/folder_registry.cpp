#include "watch/folder_registry.h"

#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "core/asset_scope.h"
#include "core/os_error.h"
#include "files/paths.h"

namespace lumvar {
namespace {

// Everything that can happen to an entry of a watched folder or to the folder
// itself.
constexpr std::uint32_t kWatchedMask = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                       IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
// A folder above a watched one only needs to tell when entries come and go,
// so a busy folder higher up costs little.
constexpr std::uint32_t kAboveMask =
    IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
// IN_ONLYDIR makes a file in a folder's place fail instead of being watched;
// IN_DONT_FOLLOW keeps a link planted in a folder's place from leading the
// watch somewhere else.
constexpr std::uint32_t kAlways = IN_ONLYDIR | IN_DONT_FOLLOW;

std::string describe_add_failure(const std::string& folder, int error) {
  if (error == ENOSPC) {
    return "the system limit on watched folders was reached (raise fs.inotify.max_user_watches): " +
           os_error_text(error);
  }
  return "cannot watch " + folder + ": " + os_error_text(error);
}

// Nothing stands at the path, or something that is not a folder: the folder
// is missing, not broken.
bool is_missing(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

std::size_t depth(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

// `top`, then each folder below it down to `path`.
std::vector<std::string> chain(const std::string& top, const std::string& path) {
  std::vector<std::string> out{path};
  if (top.empty() || !path_within(path, top)) return out;
  for (std::string at = path; at != top && at.size() > top.size();) {
    at = at.substr(0, std::max<std::size_t>(at.rfind('/'), 1));
    out.push_back(at);
  }
  std::ranges::reverse(out);
  return out;
}

}  // namespace

int FolderRegistry::add_watch(const Node& node) const {
  const int descriptor =
      ::inotify_add_watch(inotify_, node.path.c_str(), (node.watched ? kWatchedMask : kAboveMask) | kAlways);
  return descriptor >= 0 ? descriptor : -errno;
}

Status<> FolderRegistry::start(const std::vector<WatchedFolder>& folders, bool skip_unwatchable) {
  for (const WatchedFolder& folder : folders) {
    if (std::ranges::find(watched_, folder.path) == watched_.end()) watched_.push_back(folder.path);
    for (const std::string& path : chain(folder.top, folder.path)) {
      auto found = std::ranges::find(nodes_, path, &Node::path);
      if (found == nodes_.end()) found = nodes_.insert(nodes_.end(), Node{path});
      found->watched = found->watched || path == folder.path;
    }
  }
  std::ranges::stable_sort(nodes_, {}, [](const Node& n) { return depth(n.path); });
  std::set<std::string> left_out;
  for (Node& node : nodes_) {
    const int result = add_watch(node);
    if (result >= 0) {
      node.descriptor = result;
      translator_.watch(result, node.path);
      continue;
    }
    if (!node.watched || is_missing(-result)) continue;
    // A folder above is only a help for following; a watched folder that is
    // there but cannot be watched makes the whole set fail, as asked, unless
    // the caller would rather have the rest.
    if (!skip_unwatchable) return fail(describe_add_failure(node.path, -result));
    left_out.insert(node.path);
  }
  if (!left_out.empty()) {
    std::erase_if(nodes_, [&](const Node& n) { return n.descriptor < 0 && left_out.contains(n.path); });
    std::erase_if(watched_, [&](const std::string& path) { return left_out.contains(path); });
  }
  return Done{};
}

bool FolderRegistry::is_followed(const std::string& path) const {
  return std::ranges::find(nodes_, path, &Node::path) != nodes_.end();
}

FolderRegistry::Resync FolderRegistry::resync() {
  Resync out;
  std::set<int> before;
  for (const Node& node : nodes_) {
    if (node.descriptor >= 0) before.insert(node.descriptor);
  }
  std::set<int> now;
  // Parents first: a folder created below one just watched shows up either in
  // that parent's events or in the next step of this loop.
  for (Node& node : nodes_) {
    const int result = add_watch(node);
    if (result >= 0) {
      if (node.watched && result != node.descriptor) out.returned.push_back(node.path);
      node.descriptor = result;
      node.failure = 0;
      translator_.watch(result, node.path);
      now.insert(result);
      continue;
    }
    const int error = -result;
    if (node.watched && node.descriptor >= 0) out.gone.push_back(node.path);
    node.descriptor = -1;
    if (node.watched && !is_missing(error) && error != node.failure) {
      out.errors.push_back(describe_add_failure(node.path, error));
    }
    node.failure = is_missing(error) ? 0 : error;
  }
  // Watches on folders that moved elsewhere (still alive, so the kernel keeps
  // them) would report another folder's files under our paths.
  for (const int descriptor : before) {
    if (now.contains(descriptor)) continue;
    (void)::inotify_rm_watch(inotify_, descriptor);
    translator_.forget(descriptor);
  }
  return out;
}

}  // namespace lumvar
