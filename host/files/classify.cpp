/*
 * Resolves each path through its links and labels what it finds as "dir", "markdown", "other" or
 * "missing".
 */
#include "files/classify.h"

#include <sys/stat.h>

#include "files/markdown.h"
#include "files/paths.h"
#include "files/text_form.h"

namespace lumvar {
namespace {

PathClass classify(const std::string& path) {
  const Result<std::string, int> canonical = canonicalize(path);
  if (!canonical) return PathClass{path, "missing"};
  const std::string& resolved = canonical.value();
  struct stat info {};
  // A file that vanishes after it was resolved fails here and is reported as "other", not
  // "missing".
  const bool known = stat(resolved.c_str(), &info) == 0;
  const char* kind = "other";
  // The Markdown test sees the resolved name, so a link is judged by its target's name. A folder
  // called notes.md is still "dir".
  if (known && S_ISDIR(info.st_mode)) {
    kind = "dir";
  } else if (known && S_ISREG(info.st_mode) && is_markdown(resolved)) {
    kind = "markdown";
  }
  return PathClass{text_form(resolved), kind};
}

}  // namespace

std::vector<PathClass> classify_paths(const std::vector<std::string>& paths) {
  std::vector<PathClass> out;
  out.reserve(paths.size());
  for (const std::string& path : paths) out.push_back(classify(path));
  return out;
}

}  // namespace lumvar
