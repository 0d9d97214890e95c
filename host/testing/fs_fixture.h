#pragma once

#include <string>

#include "testing/temp_tree.h"

namespace lumvar::testing {

// A fresh temporary folder (see TempTree) whose paths are built with "/".
class TempDir : public TempTree {
 public:
  const std::string& path() const { return root(); }
  std::string operator/(const std::string& name) const { return TempTree::path(name); }
};

void write_file(const std::string& path, const std::string& bytes);
// The file's bytes; fails the current test when it cannot be read.
std::string read_file(const std::string& path);
bool exists(const std::string& path);
void make_dir(const std::string& path, unsigned mode = 0755);

// Runs `body` in a forked child that cannot override file permissions and
// returns the text the body returned.
inline std::string run_as_nobody(const std::function<std::string()>& body) { return run_unprivileged(body); }

}  // namespace lumvar::testing
