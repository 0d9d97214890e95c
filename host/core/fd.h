#pragma once

#include <cstddef>
#include <string>

#include "core/result.h"

namespace lumvar {

// An owned file descriptor, closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release();
  // Closes now: 0, or the errno close() gave, which on some file systems is
  // the first sign that written data never reached the disk.
  int close();

 private:
  int fd_ = -1;
};

// Reads an open file from its current offset to its end, but never more than
// `limit + 1` bytes: a caller tells a file over its cap by the size, and a file
// that grows while it is read, or a device named like a file, cannot keep the
// host reading without end. Interrupted reads are retried; any other failure
// gives its errno (EAGAIN from a non-blocking pipe with nothing to read).
Result<std::string, int> read_to_end(const Fd& file, std::size_t limit);

}  // namespace lumvar
