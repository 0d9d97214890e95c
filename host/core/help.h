#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvar {

// One entry of a help section: a paragraph when `term` is empty, else a term
// (an option, a variable, a file) with its explanation.
struct HelpBlock {
  std::string_view term;
  std::string_view text;
};

struct HelpSection {
  std::string_view heading;  // empty: the description right under the usage
  std::vector<HelpBlock> blocks;
};

// The one source of `lumvar --help` and of the manual page, so the two can
// never tell different stories.
struct HelpDocument {
  std::string_view summary;  // the manual's NAME line, after "lumvar - "
  std::string_view usage;    // "lumvar [OPTION...] [PATH...]"
  std::vector<HelpSection> sections;
};

const HelpDocument& help_document();

// The document as `lumvar --help` prints it, wrapped to `width` columns.
std::string help_text(std::size_t width = 80);

// The document as a roff manual page, section 1.
std::string man_page();

}  // namespace lumvar
