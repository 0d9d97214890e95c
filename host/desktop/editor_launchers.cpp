/*
 * Walks a fixed, ordered list of paths to find the first one that is a regular file.
 */
#include "desktop/editor_launchers.h"

#include <sys/stat.h>

namespace lumvar {

const std::vector<std::string>& default_editor_launchers() {
  static const std::vector<std::string> launchers = {
      "/usr/bin/code",
      "/usr/local/bin/code",
      "/snap/bin/code",
      "/usr/share/code/bin/code",
  };
  return launchers;
}

std::optional<std::string> first_existing_launcher(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    struct stat info {};
    // `stat` follows symbolic links, so a dangling link fails here and is skipped, as is a
    // directory.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return candidate;
  }
  return std::nullopt;
}

}  // namespace lumvar
