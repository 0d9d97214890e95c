/*
 * Tells Markdown paths by their name and cache folders by the content of a tag file. The folder
 * checks differ only in how they address that file: each passes tag_at a descriptor and a path,
 * and tag_at opens the file and compares its first bytes with the signature.
 */
#include "files/markdown.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/fd.h"
#include "files/paths.h"

namespace lumvar {
namespace {

constexpr std::string_view kCacheTagName = "CACHEDIR.TAG";
constexpr std::string_view kCacheTagSignature = "Signature: 8a477f597d28d172789f06886806bc55";

// Only `text` is folded, so `lower` must already be in lower case.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != lower[i]) return false;
  }
  return true;
}

// Reads the first bytes of an open tag file and compares them; what follows
// the signature is not looked at.
bool starts_with_signature(const Fd& tag) {
  char buffer[kCacheTagSignature.size()];
  std::size_t have = 0;
  while (have < sizeof buffer) {
    // read may deliver fewer bytes than asked, so the loop continues until the buffer is full; a
    // file that ends earlier cannot match.
    const ssize_t got = read(tag.get(), buffer + have, sizeof buffer - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    have += static_cast<std::size_t>(got);
  }
  return std::string_view(buffer, sizeof buffer) == kCacheTagSignature;
}

bool tag_at(int folder_fd, const std::string& relative) {
  // O_NONBLOCK keeps the open from waiting for a writer when the tag name belongs to a FIFO.
  const Fd tag(openat(folder_fd, relative.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  return tag && starts_with_signature(tag);
}

}  // namespace

bool is_markdown(std::string_view path) {
  const std::string_view name = last_component(path);
  if (name == "/" || name == "." || name == "..") return false;
  const auto dot = name.rfind('.');
  // A dot at index 0 starts a hidden name, not an extension. "notes." passes this test but leaves
  // an empty extension, which matches neither word below.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  return equals_ignoring_ascii_case(extension, "md") || equals_ignoring_ascii_case(extension, "markdown");
}

bool is_cache_dir(const std::string& folder) { return tag_at(AT_FDCWD, join_path(folder, kCacheTagName)); }

bool is_cache_dir_at(int folder_fd) { return tag_at(folder_fd, std::string(kCacheTagName)); }

bool is_cache_dir_at(int parent_fd, const std::string& name) {
  return tag_at(parent_fd, join_path(name, kCacheTagName));
}

}  // namespace lumvar
