/*
 * Lowers UTF-8 text for matching. lower_for_match copies ASCII directly and, at the first byte of
 * 0x80 or above, starts over through decode, a mapping per character and encode. The decoder does
 * not validate, so the text must be well formed. Both sides of a comparison have to pass through
 * here, or the special foldings would make them differ.
 */
#include "files/lower_case.h"

#include <clocale>
#include <cwctype>
#include <vector>

namespace lumvar {
namespace {

// The C.UTF-8 locale carries glibc's tables generated from the Unicode
// database. Without it only ASCII letters are lowered.
locale_t unicode_locale() {
  // Created once on first use and kept for the life of the process; a failed newlocale leaves
  // null, which is not tried again.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char32_t lower_one(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  const locale_t locale = unicode_locale();
  // towlower_l is undefined for a null locale, so this check has to come first.
  if (locale == static_cast<locale_t>(nullptr)) return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

// How many bytes the UTF-8 sequence that `lead` starts takes.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequence_length(lead);
    // The mask keeps the lead byte's payload bits: for length 2 it is 0x1F, so 0xCE gives 0x0E,
    // and a following 0xA9 makes it 0x3A9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    out.push_back(c);
    at += length;
  }
  return out;
}

void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string lower_for_match(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool ascii = true;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  if (ascii) return out;
  // Drops the ASCII prefix already copied, since decode begins again at the first byte.
  out.clear();
  for (const char32_t c : decode(text)) {
    // Handled here because the result is two characters and lower_one can return only one.
    if (c == 0x130) {
      encode(U'i', out);
      encode(0x307, out);
    } else if (c == 0x3C2) {
      encode(0x3C3, out);
    } else {
      encode(lower_one(c), out);
    }
  }
  return out;
}

}  // namespace lumvar
