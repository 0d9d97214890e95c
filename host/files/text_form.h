#pragma once

#include <string>
#include <string_view>

namespace lumvar {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The text form of a path or name: its bytes read as UTF-8, each maximal
// invalid subsequence replaced by one U+FFFD. Everything the host puts into
// JSON goes through this, since file names on Linux are arbitrary bytes.
std::string text_form(std::string_view bytes);

}  // namespace lumvar
