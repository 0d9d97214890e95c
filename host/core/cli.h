#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumvar {

// What `lumvar …` was asked to do. The command line is read here, before any
// GTK or GApplication code runs, so --help and --version work without a
// display and GApplication never sees an option it would answer in its own
// words.
struct CommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  bool automation = false;
  // The paths exactly as typed, in order; "--" ends the options.
  std::vector<std::string> paths;
  // For UsageError: the whole message for standard error.
  std::string error;
};

// `args` excludes the program name.
CommandLine parse_command_line(const std::vector<std::string>& args);

// "Lumvar 1.0.0\n".
std::string version_text();

// The lines on standard error when the window cannot be shown. `display` and
// `wayland_display` are the variables' values, null when unset or empty.
std::string no_display_message();
std::string display_unreachable_message(const char* display, const char* wayland_display);

// Why a path given on the command line cannot be shown, or nothing when it
// exists and can be read (a folder must also be searchable): the system's
// error text, e.g. "No such file or directory (os error 2)".
std::optional<std::string> unreadable_reason(const std::string& path);

// The line on standard error for such a path, `shown` as the user typed it.
std::string unreadable_path_message(const std::string& shown, const std::string& reason);

}  // namespace lumvar
