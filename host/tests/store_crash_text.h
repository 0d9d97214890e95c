#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace lumvar::testing {

// Sizes of the texts the crash helper saves: small ones so that many saves
// fit between two kills, or ones of about a megabyte (the session's limit).
enum class TextSize { Small, Megabyte };

// The n-th text the crash helper saves. Lengths differ from one text to the
// next, so a file cut short or mixed from two texts never matches any of them.
inline std::string crash_text(std::uint64_t n, TextSize size = TextSize::Small) {
  const bool big = size == TextSize::Megabyte;
  const std::size_t base = big ? 800000 : 10000;
  const std::size_t spread = big ? 248000 : 50000;
  const std::size_t filler = base + (n * 7919) % spread;
  return "BEGIN " + std::to_string(n) + (big ? " M" : " S") + "\n" +
         std::string(filler, static_cast<char>('a' + n % 26)) + "\nEND " + std::to_string(n) + "\n";
}

// The n whose text `bytes` is exactly, or -1.
inline long long crash_text_index(const std::string& bytes) {
  if (!bytes.starts_with("BEGIN ")) return -1;
  char* end = nullptr;
  const long long n = std::strtoll(bytes.c_str() + 6, &end, 10);
  if (n < 0 || end == nullptr || end[0] != ' ') return -1;
  const TextSize size = end[1] == 'M' ? TextSize::Megabyte : TextSize::Small;
  return bytes == crash_text(static_cast<std::uint64_t>(n), size) ? n : -1;
}

}  // namespace lumvar::testing
