/*
 * Resolves, splits and joins paths, asking the system only where links or open descriptors matter.
 * would_be_canonical combines the other helpers: it splits the path, tries ever shorter prefixes
 * until canonicalize accepts one, then appends the remaining names.
 */
#include "files/paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace lumvar {

Result<std::string, int> canonicalize(const std::string& path) {
  if (path.find('\0') != std::string::npos) return fail(EINVAL);
  // Given a null buffer, realpath allocates the result with malloc, so it must be released with
  // free.
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return fail(errno);
  return std::string(resolved.get());
}

namespace {

// The views point into the caller's text and must not outlive it; "/a//b/" gives "a" and "b".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) out.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

}  // namespace

std::optional<std::string> would_be_canonical(const std::string& path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return std::nullopt;
  const std::vector<std::string_view> parts = components(path);
  // `keep` is the number of leading components tried. For "/a/b/c" where only "/a" exists, 2 fails
  // and 1 succeeds, so "b" and "c" are appended to the resolved "/a". At 0 the root itself is
  // tried.
  for (std::size_t keep = parts.size(); keep-- > 0;) {
    std::string ancestor = "/";
    for (std::size_t i = 0; i < keep; ++i) ancestor = join_path(ancestor, parts[i]);
    const Result<std::string, int> resolved = canonicalize(ancestor);
    if (!resolved) continue;
    std::string out = resolved.value();
    for (std::size_t i = keep; i < parts.size(); ++i) {
      if (parts[i] == "." || parts[i] == "..") return std::nullopt;
      out = join_path(out, parts[i]);
    }
    return out;
  }
  return std::nullopt;
}

std::string opened_path(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = readlink(link, target, sizeof target);
  // readlink cuts a long target silently and adds no NUL, so a completely filled buffer counts as
  // unknown and the length is passed explicitly.
  return n > 0 && static_cast<std::size_t>(n) < sizeof target ? std::string(target, static_cast<std::size_t>(n)) : "";
}

std::string_view last_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return path;
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace lumvar
