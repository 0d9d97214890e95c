// Saves session texts, numbered from FIRST, until it is killed or has saved
// COUNT of them (0: no end). Before and after each save it writes "start N"
// and "done N" lines to standard output, unbuffered, so a test that kills it
// knows which save was under way. Exits 1 at the first failed save.
// Usage: store_crash_helper FIRST [COUNT [small|megabyte]]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "store/app_data.h"
#include "store_crash_text.h"

namespace {

void say(const char* what, std::uint64_t n) {
  const std::string line = std::string(what) + " " + std::to_string(n) + "\n";
  const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
  static_cast<void>(written);  // the test reads what arrives; a lost line shows there
}

int run(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: store_crash_helper FIRST [COUNT [small|megabyte]]\n");
    return 2;
  }
  const std::uint64_t first = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  const auto size = argc > 3 && std::strcmp(argv[3], "megabyte") == 0 ? lumvar::testing::TextSize::Megabyte
                                                                      : lumvar::testing::TextSize::Small;
  for (std::uint64_t n = first; count == 0 || n < first + count; ++n) {
    say("start", n);
    const lumvar::Status<> saved =
        lumvar::save_app_data(lumvar::kSessionFile, lumvar::testing::crash_text(n, size), lumvar::kSessionLimit);
    if (!saved) {
      std::fprintf(stderr, "save %llu: %s\n", static_cast<unsigned long long>(n), saved.error().c_str());
      return 1;
    }
    say("done", n);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "store_crash_helper: %s\n", error.what());
    return 1;
  }
}
