// Walk speed of the file queries against GNU find on the same synthetic tree,
// measured in one run: find_files with an empty and with a selective query,
// and list_dir with hideEmpty on the top folder. Prints each as a ratio to
//   find ROOT -name node_modules -prune -o -name '.*' -prune -o -type f -iname '*.md' -print
// with its output sent to /dev/null.
//
// Usage: files_bench [--entries N] [--runs N] [--keep]

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/asset_scope.h"
#include "core/commands.h"
#include "files/file_commands.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  long entries = 250000;
  int runs = 5;
  bool keep = false;
};

// Tally of what the builders put on disk. The markdown count is a part of files, so entries()
// leaves it out of the sum. The .md files inside node_modules are not in it either; the baseline
// find prunes those folders.
struct Counts {
  long folders = 0;
  long files = 0;
  long markdown = 0;
  long entries() const { return folders + files; }
};

void make_file(const std::string& path, Counts& counts) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  close(fd);
  ++counts.files;
}

void make_folder(const std::string& path, Counts& counts) {
  if (mkdir(path.c_str(), 0755) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ++counts.folders;
}

// One project folder: a few documents and sources per folder, fan-out four,
// six levels deep, with a node_modules folder now and then.
void make_project(const std::string& folder, int depth, long& serial, Counts& counts) {
  static const char* kDocs[] = {"README.md", "notes.md", "CHANGELOG.markdown"};
  static const char* kOther[] = {"main.c", "util.h", "data.json", "image.png", "Makefile"};
  for (const char* name : kDocs) {
    make_file(folder + "/" + name, counts);
    ++counts.markdown;
  }
  for (const char* name : kOther) make_file(folder + "/" + name, counts);
  // The serial runs on across projects, so needle names do not repeat and their spacing stays
  // even: the first project has 1365 folders (1 + 4 + 16 + 64 + 256 + 1024) and gets 14 needles,
  // from 97 to 1358.
  if (++serial % 97 == 0) {
    make_file(folder + "/needle-" + std::to_string(serial) + ".md", counts);
    ++counts.markdown;
  }
  if (serial % 41 == 0) {
    make_folder(folder + "/node_modules", counts);
    for (int i = 0; i < 40; ++i) make_file(folder + "/node_modules/m" + std::to_string(i) + ".md", counts);
  }
  if (depth == 0) return;
  for (int i = 0; i < 4; ++i) {
    const std::string child = folder + "/Sub" + std::to_string(i);
    make_folder(child, counts);
    make_project(child, depth - 1, serial, counts);
  }
}

// A folder without any Markdown: the worst case for hideEmpty, whose checks
// then run until their budgets are spent.
void make_plain_folder(const std::string& folder, int files, Counts& counts) {
  make_folder(folder, counts);
  for (int i = 0; i < files; ++i) make_file(folder + "/asset" + std::to_string(i) + ".png", counts);
}

// Adds whole projects until the count reaches `wanted`, so the result overshoots. With the default
// 250000, 17 projects make 237366 entries and an 18th brings 251360; the twelve plain folders then
// add 12 * 2501 = 30012, for 281372 in all. The root folder itself is not counted.
Counts build_tree(const std::string& root, long wanted) {
  Counts counts;
  long serial = 0;
  for (int project = 0; counts.entries() < wanted; ++project) {
    const std::string folder = root + "/project" + std::to_string(project);
    make_folder(folder, counts);
    make_folder(folder + "/.git", counts);
    for (int i = 0; i < 300; ++i) make_file(folder + "/.git/object" + std::to_string(i), counts);
    make_project(folder, 5, serial, counts);
  }
  for (int i = 0; i < 12; ++i) make_plain_folder(root + "/assets" + std::to_string(i), 2500, counts);
  return counts;
}

// Callback for nftw(): remove() unlinks a file and removes an empty folder, and its non-zero
// result on failure stops the walk.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Times each call of `body` with a clock that cannot jump backwards and takes the middle of the
// sorted times; an even count takes the upper of the two middle ones, so 4 runs give index 2, the
// third smallest. `runs` must be at least 1, which count_argument() enforces.
double median_ms(int runs, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::ranges::sort(times);
  return times[times.size() / 2];
}

// Runs the baseline as a child process and waits for it, so the time measured around it includes
// starting and ending the process. A failure ends the program, because the ratios are divided by
// this time.
void run_find(const std::string& root) {
  std::vector<std::string> words = {"find",  root,    "-name",  "node_modules", "-prune",
                                    "-o",    "-name", ".*",     "-prune",       "-o",
                                    "-type", "f",     "-iname", "*.md",         "-print"};
  std::vector<char*> argv;
  // argv holds pointers into words, so words must be complete before this loop and unchanged until
  // the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start find\n");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "find failed\n");
    std::exit(1);
  }
}

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: files_bench [--entries N] [--runs N] [--keep]   (N: a whole number of at least 1)\n");
  std::exit(2);
}

// A whole number of at least 1 and at most `most`, or the usage text.
long count_argument(const char* text, long most) {
  char* end = nullptr;
  // strtol() sets errno on overflow but does not clear it on success, so an old ERANGE must be
  // wiped first.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || value < 1 || value > most) usage();
  return value;
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--entries" && i + 1 < argc) {
      options.entries = count_argument(argv[++i], std::numeric_limits<long>::max());
    } else if (arg == "--runs" && i + 1 < argc) {
      options.runs = static_cast<int>(count_argument(argv[++i], std::numeric_limits<int>::max()));
    } else if (arg == "--keep") {
      options.keep = true;
    } else {
      usage();
    }
  }
  return options;
}

// Dispatcher::call() runs the command body on this thread and returns its answer, so the timing
// covers the query itself; an error ends the program instead of being timed as a quick run.
lumvar::Json checked(const lumvar::Dispatcher& dispatcher, const char* name, const lumvar::Json& args) {
  const lumvar::Outcome outcome = dispatcher.call(name, args);
  if (!outcome.ok()) {
    std::fprintf(stderr, "%s failed: %s\n", name, outcome.error().dump().c_str());
    std::exit(1);
  }
  return outcome.value();
}

// A ratio above 1 means slower than find: 300 ms against a baseline of 200 ms prints 1.50.
void report(const char* label, double ms, double baseline, const std::string& note) {
  std::printf("%-28s %9.1f ms   ratio %5.2f   %s\n", label, ms, ms / baseline, note.c_str());
}

int run(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const char* base = std::getenv("TMPDIR");
  // mkdtemp() overwrites the six X characters in place, so root must be a writable string and
  // names the real folder only after the call. An empty TMPDIR counts as unset.
  std::string root = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lumvar-files-bench-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const Clock::time_point built_at = Clock::now();
  const Counts counts = build_tree(root, options.entries);
  std::printf("tree: %ld entries (%ld folders, %ld files, %ld Markdown) built in %.1f s at %s\n", counts.entries(),
              counts.folders, counts.files, counts.markdown,
              std::chrono::duration<double>(Clock::now() - built_at).count(), root.c_str());

  lumvar::AppState state;
  lumvar::AssetScope assets;
  lumvar::Dispatcher dispatcher;
  lumvar::register_file_commands(dispatcher.commands(), state, assets);
  // The new state has no roots, so the tree is registered before the queries; find_files below
  // passes no folder of its own.
  checked(dispatcher, "add_root", {{"path", root}});

  // Warm the page cache for both sides before timing anything.
  run_find(root);
  checked(dispatcher, "find_files", {{"query", "needle"}});

  // Each timed call overwrites result, so a note is built from the last run before the next
  // measurement replaces it.
  lumvar::Json result;
  const double find_ms = median_ms(options.runs, [&] { run_find(root); });
  const double empty_ms = median_ms(options.runs, [&] { result = checked(dispatcher, "find_files", {{"query", ""}}); });
  const std::string empty_note = std::to_string(result["matches"].size()) + " matches, truncated " +
                                 (result["truncated"].get<bool>() ? "true (stops at the cap)" : "false");
  const double needle_ms = median_ms(options.runs, [&] {
    result = checked(dispatcher, "find_files", {{"query", "NEEDLE"}});
  });
  const std::string needle_note = std::to_string(result["matches"].size()) + " matches, whole tree walked";
  const double list_ms = median_ms(options.runs, [&] {
    result = checked(dispatcher, "list_dir", {{"path", root}, {"hideEmpty", true}});
  });
  const std::string list_note = std::to_string(result["dirs"].size()) + " folders shown";

  std::printf("median of %d runs each\n", options.runs);
  std::printf("%-28s %9.1f ms   (baseline)\n", "GNU find", find_ms);
  report("find_files \"\"", empty_ms, find_ms, empty_note);
  report("find_files \"NEEDLE\"", needle_ms, find_ms, needle_note);
  report("list_dir hideEmpty (top)", list_ms, find_ms, list_note);

  if (options.keep) {
    std::printf("kept %s\n", root.c_str());
  } else {
    // FTW_DEPTH visits a folder after its contents, since remove() refuses a folder that is not
    // empty; FTW_PHYS keeps the walk from following symbolic links. The walk holds at most 64
    // folders open at once.
    nftw(root.c_str(), remove_entry, 64, FTW_DEPTH | FTW_PHYS);
  }
  return 0;
}

}  // namespace

// A failure the code does not answer itself (memory, say) ends the run with its own text.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "files_bench: %s\n", error.what());
    return 1;
  }
}
