#include "core/cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/app_info.h"
#include "core/fd.h"
#include "core/os_error.h"

namespace lumvar {
namespace {

bool is_option(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

CommandLine usage_error(const std::string& arg) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = "lumvar: unknown option '" + arg + "'\nTry 'lumvar --help' for more information.\n";
  return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  bool options_ended = false;
  // Options may stand anywhere among the paths, as in most commands; the first
  // of --help, --version or a stranger decides, like getopt would.
  for (const std::string& arg : args) {
    if (options_ended || !is_option(arg)) {
      line.paths.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--automation") {
      line.automation = true;
    } else if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    } else {
      return usage_error(arg);
    }
  }
  return line;
}

std::string version_text() { return std::string(kProductName) + " " + kVersion + "\n"; }

std::string no_display_message() {
  return "lumvar: cannot show a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
         "run it in a graphical session, or over SSH with X forwarding (ssh -X)\n";
}

std::string display_unreachable_message(const char* display, const char* wayland_display) {
  std::string named;
  if (wayland_display) named = std::string("WAYLAND_DISPLAY=") + wayland_display;
  if (display) named += (named.empty() ? "" : ", ") + std::string("DISPLAY=") + display;
  return "lumvar: cannot show a window: could not connect to the display (" + named +
         "); check that its display server is running and that the variable names it\n";
}

std::optional<std::string> unreadable_reason(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return os_error_text(errno);
  // Only files and folders are opened to try them: opening a device can have
  // effects of its own, and the window skips anything else anyway.
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return std::nullopt;
  const Fd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return os_error_text(errno);
  // A folder that cannot be searched lists names but no files.
  if (S_ISDIR(info.st_mode) && access(path.c_str(), X_OK) != 0) return os_error_text(errno);
  return std::nullopt;
}

std::string unreadable_path_message(const std::string& shown, const std::string& reason) {
  return "lumvar: cannot open '" + shown + "': " + reason + "\n";
}

}  // namespace lumvar
