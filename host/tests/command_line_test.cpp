// The built executable run as a child process, the way a terminal runs it:
// answers that need no display, refusals without one, and the installed
// manual page read back through man.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/cli.h"
#include "core/help.h"
#include "testing/temp_tree.h"

namespace lumvar {
namespace {

using testing::TempTree;

// A child that could not be started has exit_code -1, signal 0 and the reason in `err`; a killed
// one has -1 and its signal number.
struct Finished {
  int exit_code = -1;  // -1 when the child ended by a signal or had to be killed
  int signal = 0;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The test's environment without anything that names a display, a home or a
// data folder; `set` adds or replaces variables.
std::vector<std::string> environment(const std::map<std::string, std::string>& set) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // Names in `set` are dropped here because they are appended below; a variable listed twice
    // would leave it to the child which value counts.
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "HOME" || name.starts_with("XDG_") ||
        name.starts_with("LUMVAR_") || name == "DBUS_SESSION_BUS_ADDRESS" || set.contains(name)) {
      continue;
    }
    env.push_back(text);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// Runs `argv` with its output captured in files below `scratch` (no pipe to
// fill up), killing it if it outlives `limit`.
Finished run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& scratch, std::chrono::seconds limit = std::chrono::seconds(60)) {
  // Runs that share `scratch` reuse these two files. O_TRUNC empties them at the start of each
  // run, and the contents are copied into the result before the next run can overwrite them.
  const std::string out_path = scratch + "/stdout";
  const std::string err_path = scratch + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads its input gets end of file at once instead of waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  // The pointers refer into `argv` and `env`, which must stay unchanged until the spawn call has
  // returned. Both arrays need the closing null pointer, as their length is not passed.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const std::string& var : env) vars.push_back(const_cast<char*>(var.c_str()));
  vars.push_back(nullptr);
  pid_t child = -1;
  // A name without a slash, such as `man`, is looked up in PATH. Failure comes back as the return
  // value and not through errno, hence strerror(spawned).
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), vars.data());
  posix_spawn_file_actions_destroy(&actions);
  Finished finished;
  if (spawned != 0) {
    finished.err = std::string("could not start ") + argv[0] + ": " + std::strerror(spawned);
    return finished;
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // With WNOHANG the call returns 0 while the child still runs, so the loop polls every 10 ms
  // until the child has ended or the limit has passed.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Collects the killed child and fills `status`, so a timeout is reported as SIGKILL in
      // `signal` while exit_code stays -1.
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.signal = WTERMSIG(status);
  finished.out = slurp(out_path);
  finished.err = slurp(err_path);
  return finished;
}

// Every name below `dir`, so a test can show that a run left nothing behind.
std::vector<std::string> names_below(const std::string& dir) {
  std::vector<std::string> names;
  // Lists direct entries only, a subfolder by its own name, in the order readdir gives. A folder
  // that cannot be opened yields an empty list, just like an empty one.
  if (DIR* folder = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
  }
  return names;
}

// Gives each test a tree of its own. Captured output goes to `scratch` and not to `home`, so
// whatever turns up in `home` was made by the program under test.
class CommandLineRun : public ::testing::Test {
 protected:
  CommandLineRun() {
    scratch = tree.dir("scratch");
    home = tree.dir("home");
  }

  // Runs the executable with `args` and `set` in a bare environment whose
  // home and data folder are empty folders of the test.
  Finished lumvar(const std::vector<std::string>& args, std::map<std::string, std::string> set = {}) {
    // emplace keeps an entry that is already there, so a case that brings its own HOME or
    // LUMVAR_DATA_DIR wins over these defaults.
    set.emplace("HOME", home);
    // The data folder is named but not created; a run that creates it shows up as an entry `data`
    // in `home`.
    set.emplace("LUMVAR_DATA_DIR", home + "/data");
    std::vector<std::string> argv{LUMVAR_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_child(argv, environment(set), scratch);
  }

  TempTree tree;
  std::string scratch;
  std::string home;
};

// One run and its full answer. `out` and `err` are compared byte for byte, so an empty string
// demands silence on that stream.
struct Expected {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  int exit_code;
  std::string out;
  std::string err;
};

void expect_run(const Finished& run, const Expected& c) {
  EXPECT_EQ(run.signal, 0) << c.name << " ended by signal " << strsignal(run.signal);
  EXPECT_EQ(run.exit_code, c.exit_code) << c.name;
  EXPECT_EQ(run.out, c.out) << c.name;
  EXPECT_EQ(run.err, c.err) << c.name;
}

TEST_F(CommandLineRun, AnswersWithoutADisplayAndTouchesNothing) {
  // The child writes to a file and not to a terminal, and must then print exactly what help_text()
  // gives without a width.
  const std::string help = help_text();
  const std::vector<Expected> cases = {
      {"--version", {"--version"}, {}, 0, "Lumvar 1.0.0\n", ""},
      {"--help", {"--help"}, {}, 0, help, ""},
      {"-h among paths", {"notes", "-h", "--automation"}, {}, 0, help, ""},
      {"--help with a display that is not there", {"--help"}, {{"DISPLAY", ":99999"}}, 0, help, ""},
      {"an unknown option",
       {"--bogus", "notes"},
       {},
       2,
       "",
       "lumvar: unknown option '--bogus'\nTry 'lumvar --help' for more information.\n"},
  };
  for (const Expected& c : cases) expect_run(lumvar(c.args, c.env), c);
  // Looked at once after all cases, so an entry left by any of them fails the test, though it does
  // not tell which.
  EXPECT_EQ(names_below(home), std::vector<std::string>{});
}

TEST_F(CommandLineRun, WithoutAUsableDisplaySaysSoInOneLineAndExitsWithOne) {
  const std::string missing = no_display_message();
  // An empty folder serves as XDG_RUNTIME_DIR, so the Wayland name finds no socket there.
  const std::string runtime = tree.dir("runtime");
  // Empty variables must give the same message as unset ones. Where paths are given, the missing
  // display is still the only complaint, although gone.md does not exist.
  const std::vector<Expected> cases = {
      {"no display at all", {}, {}, 1, "", missing},
      {"no display, with paths", {"--automation", tree.path("gone.md"), home}, {}, 1, "", missing},
      {"empty variables", {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 1, "", missing},
      {"an X display nobody serves",
       {home},
       {{"DISPLAY", ":99999"}},
       1,
       "",
       display_unreachable_message(":99999", nullptr)},
      {"a Wayland display nobody serves",
       {},
       {{"WAYLAND_DISPLAY", "lumvar-test-none"}, {"XDG_RUNTIME_DIR", runtime}},
       1,
       "",
       display_unreachable_message(nullptr, "lumvar-test-none")},
  };
  for (const Expected& c : cases) expect_run(lumvar(c.args, c.env), c);
  EXPECT_EQ(names_below(home), std::vector<std::string>{});
}

// Collapses runs of white space, and reads back the look-alikes groff may
// print for "-", so texts wrapped differently compare equal.
std::string words(const std::string& text) {
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\n' || c == '\t') {
      // A blank is only remembered here and written before the next visible character, so blanks
      // at either end disappear: "  a \n b " becomes "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    if (text.compare(i, 3, "\xE2\x80\x90") == 0 || text.compare(i, 3, "\xE2\x88\x92") == 0) {
      out += '-';  // U+2010 hyphen, U+2212 minus
      // Both look-alikes take three bytes in UTF-8: two are skipped here and the third by the
      // loop's own step.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST_F(CommandLineRun, InstallsAManualPageThatSaysWhatHelpSays) {
  const std::string prefix = tree.path("prefix");
  // Runs CMake's install step into a folder of the test, so the executable and the page checked
  // below are the installed copies.
  const Finished install =
      run_child({CMAKE_COMMAND, "--install", LUMVAR_BUILD_DIR, "--prefix", prefix}, environment({}), scratch);
  ASSERT_EQ(install.exit_code, 0) << install.out << install.err;

  const Finished version = run_child({prefix + "/bin/lumvar", "--version"}, environment({}), scratch);
  EXPECT_EQ(version.out, "Lumvar 1.0.0\n");

  const std::string page = prefix + "/share/man/man1/lumvar.1";
  // `-l` makes man format this very file instead of searching for a page by name. Width, locale
  // and pager are fixed so that the result does not hang on the settings of whoever runs the test.
  const Finished man = run_child(
      {"man", "--warnings", "-l", page},
      environment({{"LC_ALL", "C.UTF-8"}, {"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"HOME", home}}),
      scratch);
  ASSERT_EQ(man.exit_code, 0) << man.err;
  // Warnings go to the error stream and need not change the exit code, so the check above would
  // not catch them.
  EXPECT_EQ(man.err, "") << "roff warnings";
  const std::string shown = words(man.out);
  EXPECT_NE(shown.find("lumvar [OPTION...] [PATH...]"), std::string::npos) << man.out;
  // Each term directly followed by its text, each paragraph whole.
  for (const HelpSection& section : help_document().sections) {
    for (const HelpBlock& block : section.blocks) {
      // A block without a term is a plain paragraph and is searched for by its text alone.
      const std::string said =
          block.term.empty() ? std::string(block.text) : std::string(block.term) + " " + std::string(block.text);
      // Both sides go through words(), since man breaks and pads the lines in its own way.
      EXPECT_NE(shown.find(words(said)), std::string::npos) << said << "\n" << man.out;
    }
  }
}

}  // namespace
}  // namespace lumvar
