#include "watch/watch_set.h"

#include <sys/stat.h>

#include <algorithm>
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

}  // namespace

WatchSet resolve_watch_set(const std::vector<std::string>& requested,
                           const std::function<bool(const std::string&)>& in_scope) {
  WatchSet set;
  for (const std::string& path : requested) {
    const auto split = split_parent(path);
    if (!split) continue;
    const Result<std::string, int> folder = canonicalize(split->first);
    // A file where the folder should be would only ever yield a useless watch.
    if (!folder || !is_directory(folder.value()) || !in_scope(folder.value())) continue;
    set.files.push_back(join_path(folder.value(), split->second));
    if (std::find(set.folders.begin(), set.folders.end(), folder.value()) == set.folders.end()) {
      set.folders.push_back(folder.value());
    }
  }
  return set;
}

std::vector<std::string> changed_files(const std::vector<std::string>& watched, const std::vector<FsEvent>& events) {
  std::set<std::string> touched;
  for (const FsEvent& event : events) {
    for (const std::string& path : event.paths) touched.insert(normalized(path));
  }
  std::vector<std::string> changed;
  for (const std::string& file : watched) {
    if (!touched.contains(normalized(file))) continue;
    if (std::find(changed.begin(), changed.end(), file) == changed.end()) changed.push_back(file);
  }
  return changed;
}

}  // namespace lumvar
