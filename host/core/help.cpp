/*
 * Keeps the command-line help as one static table of sections and blocks and renders it in two
 * ways. help_text produces plain text: append_block picks the columns for a block and
 * append_wrapped breaks its lines. man_page walks the same table but writes roff requests and
 * leaves the wrapping to the formatter, so its text goes through roff_escape instead. Both treat
 * an empty heading or term as a special case, so a change to the table reaches both outputs.
 */
#include "core/help.h"

#include "core/app_info.h"

namespace lumvar {
namespace {

constexpr std::size_t kTermIndent = 2;
constexpr std::size_t kTextColumn = 22;

// Appends `text` from column `indent`, word by word, starting a new line
// before a word that would reach past `width`. `lead` (a term) takes the first
// line's indent.
void append_wrapped(std::string& out, std::string_view lead, std::string_view text, std::size_t indent,
                    std::size_t width) {
  std::string line(lead);
  // Pads a short lead with spaces up to the text column. It would also cut a lead longer than
  // indent, so the caller must pass one that fits.
  line.resize(indent, ' ');
  // Tells whether a word has been placed yet, since the line itself already holds the indent or
  // the lead.
  bool line_empty = true;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Doubled spaces give empty words, which are skipped.
    if (word.empty()) continue;
    // The 1 counts the joining space: at width 80, a line of 74 takes a 5-letter word and sends a
    // 6-letter one to the next line. A word too wide for the line is placed alone and overflows,
    // since a line without words is not broken.
    if (!line_empty && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.assign(indent, ' ');
      line_empty = true;
    }
    if (!line_empty) line += ' ';
    line += word;
    line_empty = false;
  }
  out += line + "\n";
}

void append_block(std::string& out, const HelpBlock& block, bool headed, std::size_t width) {
  if (block.term.empty()) {
    append_wrapped(out, "", block.text, headed ? kTermIndent : 0, width);
    return;
  }
  // Long options line up under the long half of "-h, --help".
  const std::size_t indent = block.term.starts_with("--") ? kTermIndent + 4 : kTermIndent;
  // With its indent, "--version" takes 15 columns and shares a line with its text, while "DISPLAY,
  // WAYLAND_DISPLAY" takes 26 and does not. The 2 added in the test below keeps at least two
  // spaces between term and text.
  const std::string term = std::string(indent, ' ') + std::string(block.term);
  // A term too long for its column gets a line of its own.
  if (term.size() + 2 > kTextColumn) {
    out += term + "\n";
    append_wrapped(out, "", block.text, kTextColumn, width);
  } else {
    append_wrapped(out, term, block.text, kTextColumn, width);
  }
}

// roff reads a backslash as an escape and a line starting with "." (or "'",
// escaped below anyway) as a request; on a UTF-8 terminal it would also turn
// "-", "~", "^", "'" and "`" into look-alikes a copied command won't match.
std::string roff_escape(std::string_view text) {
  std::string out;
  // \& prints nothing but keeps the dot from being first on the line. Checking only the start is
  // enough because the document's texts hold no line breaks.
  if (text.starts_with('.')) out += "\\&";
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\e";
        break;
      case '-':
        out += "\\-";
        break;
      case '~':
        out += "\\(ti";
        break;
      case '^':
        out += "\\(ha";
        break;
      case '\'':
        out += "\\(aq";
        break;
      case '`':
        out += "\\(ga";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

const HelpDocument& help_document() {
  // Built once, on the first call. The views in it point at string literals, so they stay valid as
  // long as the program runs; text assembled at run time would need an owner elsewhere.
  static const HelpDocument document{
      "read-only viewer for folders of Markdown documents",
      "lumvar [OPTION...] [PATH...]",
      {
          {"",
           {{"",
             "Lumvar shows the Markdown files of the folders you add as a tree, renders the file you pick, and "
             "re-renders it at the same place when another program changes it. It never writes to the documents "
             "it shows and never reaches outside the folders you added."},
            {"", "Each PATH is a folder or a file; a relative one starts from the current folder."}}},
          {"Paths",
           {{"folder", "is added to the folder list."},
            {"Markdown file",
             "is opened and kept in the open-file list; its folder is added unless an added folder holds it. The "
             "first file given is the one shown."},
            {"anything else", "is skipped."},
            {"",
             "A path that does not exist or cannot be read is reported here and in the window; the others are "
             "still opened. The folders and files of the last session come back as well, unless the settings "
             "say not to. If Lumvar is already running, its window receives the paths and this command returns "
             "at once."}}},
          {"Options",
           {{"-h, --help", "Print this text and exit."},
            {"--version", "Print the version and exit."},
            {"--automation",
             "For tests only: let WebKitWebDriver drive the window. Such an instance is independent: it neither hands "
             "its paths to a running Lumvar nor receives theirs."}}},
          {"Environment",
           {{"LUMVAR_DATA_DIR",
             "The folder that holds the settings and the session, instead of $XDG_DATA_HOME/dev.lumvar.Lumvar (by "
             "default ~/.local/share/dev.lumvar.Lumvar)."},
            {"DISPLAY, WAYLAND_DISPLAY",
             "The display to show the window on. Without a usable one, Lumvar says so and exits with status 1."},
            {"LUMVAR_AUTOMATION_UNIQUE",
             "For tests only: 1 keeps an --automation instance unique, to test how a running Lumvar receives "
             "paths."}}},
          {"Files",
           {{"settings.json",
             "The settings (language, theme, text size, window placement and the like) as the Settings dialog saves "
             "them, in the data folder."},
            {"session.json",
             "The added folders, the open files and the reading places, saved as you go and restored at the next "
             "start."}}},
          {"Exit status",
           {{"0",
             "Lumvar ran until its window closed, handed the paths to a running Lumvar, or printed its help "
             "or version."},
            {"1", "Lumvar could not start, for instance without a usable display."},
            {"2", "The command line holds an unknown option."}}},
      },
  };
  return document;
}

std::string help_text(std::size_t width) {
  const HelpDocument& document = help_document();
  std::string out = "Usage: " + std::string(document.usage) + "\n";
  for (const HelpSection& section : document.sections) {
    out += "\n";
    const bool headed = !section.heading.empty();
    if (headed) out += std::string(section.heading) + ":\n";
    // Null for the first block, so no blank line comes between a heading and a paragraph right
    // under it. Terms follow each other without a gap.
    const HelpBlock* previous = nullptr;
    for (const HelpBlock& block : section.blocks) {
      // Paragraphs stand apart from each other and from a list before them.
      if (previous && block.term.empty()) out += "\n";
      append_block(out, block, headed, width);
      previous = &block;
    }
  }
  return out;
}

std::string man_page() {
  const HelpDocument& document = help_document();
  std::string out;
  // The quotes keep product name and version together as one argument; the date before them stays
  // empty.
  out += R"(.TH LUMVAR 1 "" ")" + std::string(kProductName) + " " + kVersion + R"(" "User Commands")" + "\n";
  // Filled but not justified or hyphenated, so a search for an option's name
  // finds it however wide the terminal is.
  out += ".ad l\n.nh\n";
  out += ".SH NAME\nlumvar \\- " + roff_escape(document.summary) + "\n";
  const std::string_view usage = document.usage;
  // Splits the usage after its first word, so only the program name is bold; without a space, the
  // whole usage is.
  const std::size_t space = usage.find(' ');
  out += ".SH SYNOPSIS\n\\fB" + roff_escape(usage.substr(0, space)) + "\\fR";
  if (space != std::string_view::npos) out += roff_escape(usage.substr(space));
  out += "\n";
  for (const HelpSection& section : document.sections) {
    out += ".SH " + (section.heading.empty() ? std::string("DESCRIPTION") : upper_ascii(section.heading)) + "\n";
    for (const HelpBlock& block : section.blocks) {
      if (block.term.empty()) {
        out += ".PP\n" + roff_escape(block.text) + "\n";
      } else {
        // .TP takes the next line as the term and what follows as its indented text, so the two
        // need separate lines.
        out += ".TP\n\\fB" + roff_escape(block.term) + "\\fR\n" + roff_escape(block.text) + "\n";
      }
    }
  }
  return out;
}

}  // namespace lumvar
