// Saves session texts in an endless loop until it is killed: the crash test
// kills it at random moments and checks what the data file holds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/app_data.h"
#include "store_crash_text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_crash_helper FIRST-INDEX\n");
    return 2;
  }
  for (std::uint64_t n = std::strtoull(argv[1], nullptr, 10);; ++n) {
    const lumvar::Status<> saved =
        lumvar::save_app_data(lumvar::kSessionFile, lumvar::testing::crash_text(n), lumvar::kSessionLimit);
    if (!saved) {
      std::fprintf(stderr, "%s\n", saved.error().c_str());
      return 1;
    }
  }
}
