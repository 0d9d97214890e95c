#include "core/os_error.h"

#include <cstring>

namespace lumvar {

std::string os_error_text(int error_number) {
  // strerror_r (GNU form) is thread-safe; the watcher thread formats errors too.
  char buffer[256];
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace lumvar
