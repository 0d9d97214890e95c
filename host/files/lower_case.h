#pragma once

#include <string>
#include <string_view>

namespace lumvar {

// Unicode lower-casing of well-formed UTF-8 text for case-insensitive
// matching: the mappings of the Unicode character database, U+0130 to "i"
// plus a combining dot, and every sigma as σ. Full lower-casing would turn a
// word-final capital sigma into ς, so "ΟΔΟΣ" would not find "ΟΔΟΣ.md" (the
// sigma there is followed by ".md"); folding the final form away makes the
// match independent of where a word ends. Used by the file-name filter so
// that "NOTES" finds "Release-Notes.MD" and "ΆΡΘΡΟ" finds "άρθρο.md".
std::string lower_for_match(std::string_view text);

}  // namespace lumvar
