#include <cstdio>
#include <string>
#include <vector>

#include "core/cli.h"
#include "core/help.h"
#include "core/run.h"

namespace {

// A full disk or a closed pipe on standard output is a failure too.
int print(const std::string& text) {
  return std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything touches GTK, so they work on any terminal.
  const lumvar::CommandLine line = lumvar::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case lumvar::CommandLine::Action::Help:
      return print(lumvar::help_text());
    case lumvar::CommandLine::Action::Version:
      return print(lumvar::version_text());
    case lumvar::CommandLine::Action::UsageError:
      std::fputs(line.error.c_str(), stderr);
      return 2;
    case lumvar::CommandLine::Action::Run:
      break;
  }
  return lumvar::run(line, argc > 0 ? argv[0] : "lumvar");
}
