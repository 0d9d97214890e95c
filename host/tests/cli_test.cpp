/*
 * Checks the command-line layer through direct function calls: parsing arguments, explaining why a
 * path cannot be read, wording the display errors, and laying out the help for a terminal and as a
 * roff page. Several tests are tables of cases run through one loop, with the case or message
 * attached to each check. The path test works on real files and does its probing in a forked
 * child, then compares all answers as one text.
 */
#include "core/cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/help.h"
#include "testing/temp_tree.h"

namespace lumvar {
namespace {

using testing::run_unprivileged;
using testing::TempTree;

using Action = CommandLine::Action;

// `automation` and `paths` count only for actions other than UsageError. `error` is compared whole
// when it is filled in; left empty, only the start of the message is checked.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  Action action;
  bool automation;
  std::vector<std::string> paths;
  std::string error;
};

TEST(CommandLineTest, ReadsOptionsAndPathsInAnyOrder) {
  const std::string bogus_error = "lumvar: unknown option '--bogus'\nTry 'lumvar --help' for more information.\n";
  // Help and version end the parse where they stand: in `notes --help --bogus` the bad option goes
  // unreported, while `--bogus --help` already fails on its first argument.
  const std::vector<ParseCase> cases = {
      {"nothing", {}, Action::Run, false, {}, ""},
      {"paths around the automation switch", {"a", "--automation", "b"}, Action::Run, true, {"a", "b"}, ""},
      {"after -- everything is a path", {"--", "--help", "-x", "--"}, Action::Run, false, {"--help", "-x", "--"}, ""},
      {"a lone dash is a path", {"-"}, Action::Run, false, {"-"}, ""},
      {"an empty argument is a path", {""}, Action::Run, false, {""}, ""},
      {"help, short", {"-h"}, Action::Help, false, {}, ""},
      {"help after a path", {"notes", "--help", "--bogus"}, Action::Help, false, {"notes"}, ""},
      {"version", {"--version", "--help"}, Action::Version, false, {}, ""},
      {"an unknown option before help", {"--bogus", "--help"}, Action::UsageError, false, {}, bogus_error},
      {"an option with a value", {"--help=all"}, Action::UsageError, false, {}, ""},
      {"no abbreviations", {"--auto"}, Action::UsageError, false, {}, ""},
  };
  for (const ParseCase& c : cases) {
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.action, c.action) << c.name;
    if (c.action == Action::UsageError) {
      // The expected prefix is built from the first argument, so a usage-error case must put its
      // bad option there. `--help=all` has to be quoted whole, value included.
      const std::string& arg = c.args.front();
      EXPECT_EQ(line.error.rfind("lumvar: unknown option '" + arg + "'\n", 0), 0u) << c.name << ": " << line.error;
      if (!c.error.empty()) {
        EXPECT_EQ(line.error, c.error) << c.name;
      }
      continue;
    }
    EXPECT_EQ(line.automation, c.automation) << c.name;
    EXPECT_EQ(line.paths, c.paths) << c.name;
  }
}

TEST(CommandLineTest, VersionMatchesWhatTheWindowShows) { EXPECT_EQ(version_text(), "Lumvar 1.0.0\n"); }

// Each case runs as a user without the power to override permissions, so a
// mode of 000 means what it means for the people who use Lumvar.
TEST(CommandLineTest, TellsWhyAPathCannotBeShown) {
  TempTree tree;
  tree.file("notes.md", "# Notes\n");
  tree.file("locked.md", "secret\n");
  chmod(tree.path("locked.md").c_str(), 0);
  tree.dir("open");
  tree.dir("unlistable");
  // Search permission without read, for the owner and for others alike: the folder can be entered
  // but not listed.
  chmod(tree.path("unlistable").c_str(), 0311);
  tree.dir("unsearchable");
  // The reverse: the names can be read, but without search permission nothing inside can be
  // reached.
  chmod(tree.path("unsearchable").c_str(), 0644);
  tree.dir("sealed");
  tree.file("sealed/inside.md");
  // Closed only after the file is in place, because with mode 0 an ordinary user could no longer
  // create anything inside.
  chmod(tree.path("sealed").c_str(), 0);
  ASSERT_EQ(mkfifo(tree.path("pipe").c_str(), 0644), 0);

  const std::string denied = "Permission denied (os error 13)";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"notes.md", ""},
      {"open", ""},
      {"pipe", ""},  // exists; the window skips it, and trying it must not wait for a writer
      {"gone.md", "No such file or directory (os error 2)"},
      {"notes.md/inside", "Not a directory (os error 20)"},
      {"locked.md", denied},
      {"unlistable", denied},
      {"unsearchable", denied},
      {"sealed/inside.md", denied},
  };
  // Failures recorded in a forked child would not count in the parent, so the child only gathers
  // one line per path and the comparison happens outside. A readable path gives an empty reason,
  // as in the table.
  const std::string seen = run_unprivileged([&] {
    std::ostringstream out;
    for (const auto& [rel, reason] : cases)
      out << rel << ": " << unreadable_reason(tree.path(rel)).value_or("") << "\n";
    return out.str();
  });
  std::ostringstream expected;
  for (const auto& [rel, reason] : cases) expected << rel << ": " << reason << "\n";
  EXPECT_EQ(seen, expected.str());
  EXPECT_EQ(unreadable_path_message("gone.md", "No such file or directory (os error 2)"),
            "lumvar: cannot open 'gone.md': No such file or directory (os error 2)\n");
}

TEST(CommandLineTest, DisplayMessagesAreOneLineNamingWhatIsMissing) {
  // With both variables given, the Wayland one is named first.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {no_display_message(), "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {display_unreachable_message(":99999", nullptr), "(DISPLAY=:99999)"},
      {display_unreachable_message(nullptr, "wayland-9"), "(WAYLAND_DISPLAY=wayland-9)"},
      {display_unreachable_message(":1", "wayland-9"), "(WAYLAND_DISPLAY=wayland-9, DISPLAY=:1)"},
  };
  for (const auto& [message, names] : cases) {
    EXPECT_EQ(message.rfind("lumvar: cannot show a window: ", 0), 0u) << message;
    EXPECT_NE(message.find(names), std::string::npos) << message;
    // The first newline must be the last character, which rules out both a second line and a
    // missing line end.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
  }
}

TEST(HelpTest, FitsTheTerminalAndNamesEveryTerm) {
  const std::string text = help_text(80);
  EXPECT_EQ(text.rfind("Usage: lumvar [OPTION...] [PATH...]\n", 0), 0u);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // size() counts bytes, not columns, so a character outside ASCII would use up more than one of
    // the 80.
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing space: " << line;
  }
  for (const HelpSection& section : help_document().sections) {
    for (const HelpBlock& block : section.blocks) {
      if (!block.term.empty()) {
        // The two leading spaces ask for the term where it is indented; a mention between single
        // spaces in running text does not satisfy this.
        EXPECT_NE(text.find("  " + std::string(block.term)), std::string::npos) << block.term;
      }
    }
  }
  // A narrow width still keeps every word whole, one per line at worst.
  EXPECT_NE(help_text(30).find("--automation"), std::string::npos);
}

TEST(HelpTest, ManualPageEscapesWhatRoffWouldReadAsMarkup) {
  const std::string page = man_page();
  EXPECT_EQ(page.rfind(".TH LUMVAR 1 ", 0), 0u);
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    // Every line is a request we wrote or text; no text line may start one.
    if (line.starts_with('.')) {
      // Roff takes a line that begins with a dot as a request, so a text line beginning with one
      // would vanish from the page or act as markup. A new kind of request in the page must be
      // added to this list.
      EXPECT_TRUE(line.starts_with(".TH ") || line.starts_with(".SH ") || line == ".PP" || line == ".TP" ||
                  line == ".ad l" || line == ".nh")
          << line;
    }
    EXPECT_EQ(line.find('~'), std::string::npos) << line;
    // Escaped dashes are written `\-\-`, which does not contain `--`, so a match means that an
    // option went out unescaped.
    EXPECT_EQ(line.find("--"), std::string::npos) << line;
  }
  EXPECT_NE(page.find("\\fB\\-h, \\-\\-help\\fR"), std::string::npos);
  EXPECT_NE(page.find("\\(ti/.local/share/dev.lumvar.Lumvar"), std::string::npos);
}

}  // namespace
}  // namespace lumvar
