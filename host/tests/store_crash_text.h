#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace lumvar::testing {

// The n-th text the crash helper saves. Lengths differ from one text to the
// next, so a file cut short or mixed from two texts never matches any of them.
inline std::string crash_text(std::uint64_t n) {
  const std::size_t filler = 100000 + (n * 7919) % 400000;
  return "BEGIN " + std::to_string(n) + "\n" + std::string(filler, static_cast<char>('a' + n % 26)) + "\nEND " +
         std::to_string(n) + "\n";
}

// The n whose text `bytes` is exactly, or -1.
inline long long crash_text_index(const std::string& bytes) {
  if (bytes.rfind("BEGIN ", 0) != 0) return -1;
  const long long n = std::strtoll(bytes.c_str() + 6, nullptr, 10);
  return n >= 0 && bytes == crash_text(static_cast<std::uint64_t>(n)) ? n : -1;
}

}  // namespace lumvar::testing
