/*
 * Closes owned descriptors and reads open files into memory, with -1 marking an Fd that owns
 * nothing.
 */
#include "core/fd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace lumvar {

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::release() { return std::exchange(fd_, -1); }

// release() runs first, so the destructor cannot close the same number again, even when this close
// fails.
int Fd::close() { return ::close(release()) == 0 ? 0 : errno; }

Result<std::string, int> read_to_end(const Fd& file, std::size_t limit) {
  std::string bytes;
  // A regular file says how much to expect; one allocation then holds it all.
  struct stat info {};
  if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit) + 1);
  }
  char buffer[65536];
  while (bytes.size() <= limit) {
    // With a limit of 10 and 8 bytes held, room is 3, so a longer file stops at 11 bytes.
    const std::size_t room = std::min(sizeof buffer, limit + 1 - bytes.size());
    const ssize_t got = ::read(file.get(), buffer, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(errno);
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace lumvar
