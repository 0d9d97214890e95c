#include "files/paths.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace lumvar {

Result<std::string, int> canonicalize(const std::string& path) {
  if (path.find('\0') != std::string::npos) return fail(EINVAL);
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return fail(errno);
  return std::string(resolved.get());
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
