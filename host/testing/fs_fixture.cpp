/*
 * File helpers for tests; writing, reading and making a folder report failure through GoogleTest
 * and not to the caller.
 */
#include "testing/fs_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace lumvar::testing {

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool exists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling symlink still exists here.
  return ::lstat(path.c_str(), &info) == 0;
}

void make_dir(const std::string& path, unsigned mode) {
  // mkdir cuts the mode by the umask; the chmod after it sets the exact bits.
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  ::chmod(path.c_str(), mode);
}

}  // namespace lumvar::testing
