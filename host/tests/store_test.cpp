#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include "core/commands.h"
#include "store/app_data.h"
#include "store/data_dir.h"
#include "store/store_commands.h"
#include "store_crash_text.h"
#include "testing/fs_fixture.h"

namespace lumvar {
namespace {

using testing::exists;
using testing::read_file;
using testing::run_as_nobody;
using testing::TempDir;
using testing::write_file;

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The data directory is a not-yet-existing folder two levels below a fresh
// temporary one, so every test also sees the folder being created.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : data_dir(tmp / "data/nested"), env("LUMVAR_DATA_DIR", data_dir.c_str()) {
    register_store_commands(dispatcher.commands());
  }
  std::string file(const std::string& name) const { return data_dir + "/" + name; }
  Outcome call(const char* name, const Json& args = Json::object()) const { return dispatcher.call(name, args); }
  Outcome save(const char* command, const std::string& data) const { return call(command, Json{{"data", data}}); }
  std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
  }

  TempDir tmp;
  std::string data_dir;
  ScopedEnv env;
  Dispatcher dispatcher;
};

TEST(DataDirectory, FollowsTheEnvironmentInOrder) {
  struct Case {
    const char* lumvar;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/srv/lumvar", "/xdg", "/home/u", "/srv/lumvar"},
      {"/srv/lumvar/", nullptr, "/home/u", "/srv/lumvar"},
      {"", "/xdg", "/home/u", "/xdg/dev.lumvar.Lumvar"},
      {nullptr, "/xdg/", "/home/u", "/xdg/dev.lumvar.Lumvar"},
      {nullptr, "", "/home/u", "/home/u/.local/share/dev.lumvar.Lumvar"},
      // A relative XDG value is invalid by the XDG rules and ignored.
      {nullptr, "rel/xdg", "/home/u", "/home/u/.local/share/dev.lumvar.Lumvar"},
  };
  for (const Case& c : cases) {
    ScopedEnv lumvar("LUMVAR_DATA_DIR", c.lumvar);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    const Result<std::string> file = app_data_file("settings.json");
    ASSERT_TRUE(file.ok()) << c.expected;
    EXPECT_EQ(file.value(), c.expected + "/settings.json");
  }
}

TEST_F(StoreTest, NothingSavedYetLoadsAsNullAndCreatesNothing) {
  for (const char* command : {"load_session", "load_settings"}) {
    const Outcome outcome = call(command);
    ASSERT_TRUE(outcome.ok()) << command << ": " << outcome.error();
    EXPECT_EQ(outcome.value(), Json(nullptr)) << command;
  }
  EXPECT_FALSE(exists(tmp / "data"));
}

TEST_F(StoreTest, TextsRoundTripByteForByteAndLeaveNoTemporaryFile) {
  const std::vector<std::string> texts = {
      "{}",
      R"({"version":1,"roots":["/home/u/notes"]})",
      "\n {\"note\": \"\xE2\x82\xAC \xF0\x9F\x98\x80 \\u0000\"}\n",
  };
  for (const std::string& text : texts) {
    for (const auto& [save_name, load_name, file_name] :
         {std::tuple{"save_session", "load_session", kSessionFile},
          std::tuple{"save_settings", "load_settings", kSettingsFile}}) {
      const Outcome saved = save(save_name, text);
      ASSERT_TRUE(saved.ok()) << saved.error();
      EXPECT_EQ(saved.value(), Json(nullptr));
      EXPECT_EQ(read_file(file(file_name)), text);
      const Outcome loaded = call(load_name);
      ASSERT_TRUE(loaded.ok()) << loaded.error();
      EXPECT_EQ(loaded.value(), Json(text));
    }
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"session.json", "settings.json"}));
  }
}

TEST_F(StoreTest, CreatesTheFolderWithTheUsersUmask) {
  const mode_t old_mask = ::umask(027);
  const Outcome saved = save("save_settings", "{}");
  ::umask(old_mask);
  ASSERT_TRUE(saved.ok()) << saved.error();
  struct stat info {};
  ASSERT_EQ(::stat(data_dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  ASSERT_EQ(::stat(file(kSettingsFile).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(StoreTest, SizeLimitsCountBytesAndRefusalsTouchNothing) {
  const std::string euro = "\xE2\x82\xAC";
  auto repeat = [](const std::string& unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
  };
  struct Case {
    const char* command;
    const char* file_name;
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"save_session", kSessionFile, std::string(1048576, 's'), true},
      {"save_session", kSessionFile, std::string(1048577, 's'), false},
      {"save_settings", kSettingsFile, std::string(65536, 't'), true},
      {"save_settings", kSettingsFile, std::string(65537, 't'), false},
      // 21,846 characters, far below the limit, but 65,538 bytes.
      {"save_settings", kSettingsFile, repeat(euro, 21846), false},
      {"save_settings", kSettingsFile, repeat(euro, 21845) + "x", true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(save(c.command, "old content").ok());
    const Outcome outcome = save(c.command, c.text);
    if (c.accepted) {
      ASSERT_TRUE(outcome.ok()) << c.command << " " << c.text.size() << ": " << outcome.error();
      EXPECT_EQ(read_file(file(c.file_name)), c.text);
    } else {
      ASSERT_FALSE(outcome.ok()) << c.command << " " << c.text.size();
      EXPECT_EQ(outcome.error(), Json(std::string(c.file_name) + " data is too large"));
      EXPECT_EQ(read_file(file(c.file_name)), "old content");
      EXPECT_FALSE(exists(file(c.file_name) + ".tmp"));
    }
  }
}

TEST_F(StoreTest, AnUnknownDataDirectoryIsReportedAfterTheLimitCheck) {
  ScopedEnv unresolvable("LUMVAR_DATA_DIR", nullptr);
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", "relative-home");
  const std::string unknown = "Cannot resolve app data directory: no home directory is known for this user";
  struct Case {
    Outcome outcome;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {save("save_settings", std::string(65537, 'x')), "settings.json data is too large"},
      {save("save_settings", "{}"), unknown},
      {call("load_session"), unknown},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.outcome.ok()) << c.expected;
    EXPECT_EQ(c.outcome.error(), Json(c.expected));
  }
}

// The page replaces a file it could not read at its next save, so the load
// command first moves such a file aside, never over an earlier kept one. The
// start-up hook's plain load moves nothing.
TEST_F(StoreTest, UnreadableFilesAreKeptAsideAndNamed) {
  testing::make_dir(tmp / "data", 0755);
  testing::make_dir(data_dir, 0777);
  const std::string garbage = "{\"ok\": \xFF\xFE}";
  write_file(file(kSessionFile), garbage);
  testing::make_dir(file(kSettingsFile), 0755);
  write_file(file(kSettingsFile) + "/inside", "kept with its folder");

  EXPECT_FALSE(load_app_data(kSessionFile).ok());
  EXPECT_EQ(read_file(file(kSessionFile)), garbage) << "the plain load moves nothing";

  struct Case {
    const char* command;
    std::string expected;
  };
  for (const Case& c : {Case{"load_session",
                             "Failed to load session.json: stream did not contain valid UTF-8. "
                             "The file was kept as " +
                                 file("session.json.unreadable")},
                        // Text, but cut short as by a tool that died while writing it.
                        Case{"load_session",
                             "Failed to load session.json: the text is not a JSON object. "
                             "The file was kept as " +
                                 file("session.json.unreadable.2")},
                        Case{"load_settings",
                             "Failed to load settings.json: Is a directory (os error 21). "
                             "The file was kept as " +
                                 file("settings.json.unreadable")}}) {
    if (!exists(file(kSessionFile))) write_file(file(kSessionFile), R"({"version":1,"roots":["/ho)");
    const Outcome outcome = call(c.command);
    ASSERT_FALSE(outcome.ok()) << c.command;
    EXPECT_EQ(outcome.error(), Json(c.expected));
    const Outcome again = call(c.command);
    ASSERT_TRUE(again.ok()) << c.command;
    EXPECT_EQ(again.value(), Json(nullptr)) << c.command << ": nothing is left in the way";
  }
  EXPECT_EQ(read_file(file("session.json.unreadable")), garbage);
  EXPECT_EQ(read_file(file("session.json.unreadable.2")), R"({"version":1,"roots":["/ho)");
  EXPECT_EQ(read_file(file("settings.json.unreadable/inside")), "kept with its folder");

  // The next unreadable file does not replace the one kept before, and a
  // save afterwards touches neither.
  write_file(file(kSessionFile), "\xC0");
  EXPECT_EQ(call("load_session").error(),
            Json("Failed to load session.json: stream did not contain valid UTF-8. The file was kept as " +
                 file("session.json.unreadable.3")));
  ASSERT_TRUE(save("save_session", "{}").ok());
  EXPECT_EQ(read_file(file("session.json.unreadable")), garbage);
  EXPECT_EQ(read_file(file("session.json.unreadable.3")), "\xC0");

  // A file its owner may not read, whatever the suite runs as.
  ::chmod(file(kSessionFile).c_str(), 0);
  const std::string denied = run_as_nobody([&] { return call("load_session").error().get<std::string>(); });
  EXPECT_EQ(denied, "Failed to load session.json: Permission denied (os error 13). The file was kept as " +
                        file("session.json.unreadable.4"));

  // Where nothing can be renamed, the load says so and the file stays.
  write_file(file(kSettingsFile), "\xFF");
  ::chmod(data_dir.c_str(), 0555);
  const std::string stuck = run_as_nobody([&] { return call("load_settings").error().get<std::string>(); });
  EXPECT_EQ(stuck,
            "Failed to load settings.json: stream did not contain valid UTF-8; it could not be kept aside: "
            "Permission denied (os error 13)");
  EXPECT_EQ(read_file(file(kSettingsFile)), "\xFF");
}

// A save that fails half-way (here: a file size limit, as a full disk would)
// leaves the old file as it was and no temporary file behind.
TEST_F(StoreTest, FailedSavesKeepTheOldFile) {
  ASSERT_TRUE(save("save_session", "old session").ok());
  ASSERT_TRUE(save("save_settings", "old settings").ok());
  ::chmod(data_dir.c_str(), 0777);
  const std::string too_big = run_as_nobody([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Outcome outcome = save("save_session", "new session");
    return outcome.ok() ? std::string("saved") : outcome.error().get<std::string>();
  });
  EXPECT_EQ(too_big, "Failed to save session.json: File too large (os error 27)");
  EXPECT_EQ(read_file(file(kSessionFile)), "old session");

  // A folder the user may not write to.
  ::chmod(data_dir.c_str(), 0555);
  const std::string denied = run_as_nobody([&] {
    const Outcome outcome = save("save_settings", "new settings");
    return outcome.ok() ? std::string("saved") : outcome.error().get<std::string>();
  });
  EXPECT_EQ(denied, "Failed to save settings.json: Permission denied (os error 13)");
  EXPECT_EQ(read_file(file(kSettingsFile)), "old settings");
  ::chmod(data_dir.c_str(), 0755);
  EXPECT_EQ(folder_entries(), (std::vector<std::string>{"session.json", "settings.json"}));
}

TEST_F(StoreTest, AFileWhereTheFolderShouldBeIsReported) {
  write_file(tmp / "data", "a file, not a folder");
  const Outcome outcome = save("save_session", "{}");
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), Json("Failed to create app data directory: Not a directory (os error 20)"));
  EXPECT_EQ(read_file(tmp / "data"), "a file, not a folder");
}

TEST_F(StoreTest, ALinkAtTheDataFileIsReplacedNotFollowed) {
  write_file(tmp / "users-file", "precious");
  testing::make_dir(tmp / "data", 0755);
  testing::make_dir(data_dir, 0755);
  ASSERT_EQ(::symlink((tmp / "users-file").c_str(), file(kSessionFile).c_str()), 0);
  ASSERT_TRUE(save("save_session", "second").ok());
  EXPECT_EQ(read_file(tmp / "users-file"), "precious");
  EXPECT_EQ(read_file(file(kSessionFile)), "second");
}

// Runs the crash helper with LUMVAR_DATA_DIR set and its standard output on
// a pipe; returns the child and the pipe's read end. posix_spawn, not fork:
// the crash test starts a thousand of them.
std::pair<pid_t, int> start_saver(const std::string& data_dir, const std::vector<std::string>& args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> env_text{"LUMVAR_DATA_DIR=" + data_dir};
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with("LUMVAR_DATA_DIR=")) env_text.emplace_back(*e);
  }
  std::vector<char*> env;
  for (std::string& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_text{LUMVAR_STORE_CRASH_HELPER};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (::posix_spawn(&child, LUMVAR_STORE_CRASH_HELPER, &actions, nullptr, argv.data(), env.data()) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (child < 0) ::close(out[0]);
  return {child, child < 0 ? -1 : out[0]};
}

std::string read_to_end(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return out;
}

// A real process saving in a loop is killed at arbitrary moments; each time
// the data file must hold exactly the last text saved whole, or the one whose
// save was under way if its rename had happened.
TEST_F(StoreTest, KillingASaverMidWriteNeverLeavesATornFile) {
#ifdef LUMVAR_SANITIZED
  // A sanitized helper starts many times slower, and the sanitizers learn
  // nothing more from the thousandth kill than from the hundredth.
  constexpr int kRounds = 100;
#else
  constexpr int kRounds = 1000;
#endif
  std::mt19937 random(20240607);  // NOLINT(bugprone-random-generator-seed): a failing schedule must replay
  int killed_inside_a_save = 0;
  long long on_disk = -1;
  // How long a save takes depends on the disk, the sanitizers and the load
  // (a loaded CI machine with fsync on a slow disk: tens of milliseconds),
  // so the window the kill lands in follows it: it widens after a round in
  // which no save finished and narrows after one in which many did. Both
  // kinds of kill — inside a save and between saves — keep happening.
  int kill_window_us = 5000;
  for (int round = 0; round < kRounds; ++round) {
    const auto [child, output] = start_saver(data_dir, {std::to_string(round * 1000000LL)});
    ASSERT_GT(child, 0);
    // The clock starts once the helper is saving, however slow its start.
    char first[64];
    const ssize_t got = ::read(output, first, sizeof first);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, kill_window_us)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself, status " << status;

    long long last_done = -1;
    long long under_way = -1;
    std::istringstream lines(std::string(first, static_cast<std::size_t>(std::max<ssize_t>(got, 0))) +
                             read_to_end(output));
    for (std::string what; lines >> what;) {
      long long n = -1;
      lines >> n;
      if (what == "start") under_way = n;
      if (what == "done") last_done = std::exchange(under_way, -1);
    }
    if (under_way >= 0) ++killed_inside_a_save;
    if (last_done >= 0) on_disk = last_done;
    const long long finished = last_done < 0 ? 0 : last_done - round * 1000000LL + 1;
    if (finished == 0) kill_window_us = std::min(kill_window_us * 2, 2'000'000);
    if (finished > 4) kill_window_us = std::max(kill_window_us / 2, 1000);
    if (!exists(file(kSessionFile))) {
      ASSERT_EQ(on_disk, -1) << "round " << round << ": the file vanished";
      continue;
    }
    const long long index = testing::crash_text_index(read_file(file(kSessionFile)));
    ASSERT_GE(index, 0) << "round " << round << ": torn or mixed content";
    ASSERT_TRUE(index == on_disk || index == under_way)
        << "round " << round << ": holds text " << index << ", expected " << on_disk << " or " << under_way;
    on_disk = index;
  }
  EXPECT_GE(on_disk, 0) << "no save ever completed";
  // Proof that kills landed inside a save, not only between saves.
  EXPECT_GT(killed_inside_a_save, kRounds / 10);
  std::size_t leftovers = folder_entries().size() - 1;
  std::printf("kill rounds: %d, killed inside a save: %d, temporary files left: %zu\n", kRounds, killed_inside_a_save,
              leftovers);
}

// Two Lumvar processes (no session bus, so not one app) save the same file
// at once: no save fails, and a reader only ever finds one whole text.
TEST_F(StoreTest, TwoProcessesSavingAtOnceNeverFailOrTear) {
  constexpr int kSaves = 300;
  const auto [first, first_output] = start_saver(data_dir, {"0", std::to_string(kSaves), "megabyte"});
  const auto [second, second_output] = start_saver(data_dir, {"1000000", std::to_string(kSaves), "megabyte"});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  int reads = 0;
  int statuses[2] = {-1, -1};
  pid_t children[2] = {first, second};
  for (int running = 2; running > 0;) {
    for (int i = 0; i < 2; ++i) {
      if (children[i] > 0 && ::waitpid(children[i], &statuses[i], WNOHANG) == children[i]) {
        children[i] = -1;
        --running;
      }
    }
    if (!exists(file(kSessionFile))) continue;
    const long long index = testing::crash_text_index(read_file(file(kSessionFile)));
    ASSERT_GE(index, 0) << "a reader saw a torn or mixed file";
    ++reads;
  }
  for (const int output : {first_output, second_output}) {
    const std::string lines = read_to_end(output);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2 * kSaves);
  }
  for (const int status : statuses) {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save failed";
  }
  const long long last = testing::crash_text_index(read_file(file(kSessionFile)));
  EXPECT_TRUE(last == kSaves - 1 || last == 1000000 + kSaves - 1) << last;
  EXPECT_EQ(folder_entries(), (std::vector<std::string>{"session.json"}));
  std::printf("reads while both saved: %d\n", reads);
}

}  // namespace
}  // namespace lumvar
