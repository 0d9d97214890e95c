#include "watch/watch_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <utility>

#include "files/paths.h"

namespace lumvar {
namespace {

// The path's components without empty and "." ones, so "/a//b/./c/" and
// "/a/b/c" compare equal; ".." is kept, since it is not resolved here.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

std::string normalized(std::string_view path) {
  std::string out;
  for (const std::string_view part : components(path)) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

// Parent folder and final name of an absolute path; none for "/" and for a
// path whose last component is "..". Relative paths have no meaningful
// folder here, so they have none either.
std::optional<std::pair<std::string, std::string>> split_parent(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::vector<std::string_view> parts = components(path);
  if (parts.empty() || parts.back() == "..") return std::nullopt;
  const std::string name(parts.back());
  parts.pop_back();
  std::string parent;
  for (const std::string_view part : parts) parent += "/" + std::string(part);
  return std::pair{parent.empty() ? "/" : parent, name};
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder's canonical path; for a folder that is missing right now, where
// it would be. None when something else stands in its way.
std::optional<std::string> resolve_folder(const std::string& folder) {
  const Result<std::string, int> canonical = canonicalize(folder);
  // A file where the folder should be would only ever yield a useless watch.
  if (canonical) return is_directory(canonical.value()) ? std::optional(canonical.value()) : std::nullopt;
  if (canonical.error() != ENOENT) return std::nullopt;
  return would_be_canonical(folder);
}

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

WatchSet resolve_watch_set(const std::vector<std::string>& requested, const ScopeTop& top_of) {
  WatchSet set;
  for (const std::string& path : requested) {
    const auto split = split_parent(path);
    if (!split) continue;
    const std::optional<std::string> folder = resolve_folder(split->first);
    if (!folder) continue;
    const std::optional<std::string> top = top_of(*folder);
    if (!top) continue;
    set.files.push_back({path, join_path(*folder, split->second)});
    const auto same = [&](const WatchedFolder& f) { return f.path == *folder; };
    if (std::ranges::none_of(set.folders, same)) set.folders.push_back({*folder, *top});
  }
  return set;
}

std::vector<std::string> changed_files(const std::vector<WatchedFile>& watched, const std::vector<FsEvent>& events) {
  std::set<std::string> touched;
  std::set<std::string> folders;
  for (const FsEvent& event : events) {
    for (const std::string& path : event.paths)
      (is_folder_event(event.kind) ? folders : touched).insert(normalized(path));
  }
  std::vector<std::string> changed;
  for (const WatchedFile& file : watched) {
    const std::string path = normalized(file.path);
    if (!touched.contains(path) && !folders.contains(parent_of(path))) continue;
    if (std::ranges::find(changed, file.requested) == changed.end()) changed.push_back(file.requested);
  }
  return changed;
}

}  // namespace lumvar
