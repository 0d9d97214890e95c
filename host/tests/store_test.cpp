#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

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
    std::sort(names.begin(), names.end());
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
      "",
      R"({"version":1,"roots":["/home/u/notes"]})",
      "not json at all \xE2\x82\xAC \xF0\x9F\x98\x80\n",
      std::string("embedded\0nul", 12),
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

TEST_F(StoreTest, UnreadableFilesGiveTheLoadFailureText) {
  testing::make_dir(tmp / "data", 0755);
  testing::make_dir(data_dir, 0755);
  write_file(file(kSessionFile), "{\"ok\": \xFF\xFE}");
  testing::make_dir(file(kSettingsFile), 0755);
  struct Case {
    const char* command;
    std::string expected;
  };
  for (const Case& c : {Case{"load_session", "Failed to load session.json: stream did not contain valid UTF-8"},
                        Case{"load_settings", "Failed to load settings.json: Is a directory (os error 21)"}}) {
    const Outcome outcome = call(c.command);
    ASSERT_FALSE(outcome.ok()) << c.command;
    EXPECT_EQ(outcome.error(), Json(c.expected));
  }

  write_file(file(kSessionFile), "{}");
  ::chmod(file(kSessionFile).c_str(), 0);
  const std::string denied = run_as_nobody([&] { return call("load_session").error().get<std::string>(); });
  EXPECT_EQ(denied, "Failed to load session.json: Permission denied (os error 13)");
}

TEST_F(StoreTest, FailedSavesKeepTheOldFile) {
  ASSERT_TRUE(save("save_session", "old session").ok());
  ASSERT_TRUE(save("save_settings", "old settings").ok());

  // Something that is not a file stands where the temporary file goes.
  testing::make_dir(file("session.json.tmp"), 0755);
  const Outcome blocked = save("save_session", "new session");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(), Json("Failed to save session.json: File exists (os error 17)"));
  EXPECT_EQ(read_file(file(kSessionFile)), "old session");

  // A folder the user may not write to.
  ::chmod(data_dir.c_str(), 0555);
  const std::string denied = run_as_nobody([&] {
    const Outcome outcome = save("save_settings", "new settings");
    return outcome.ok() ? std::string("saved") : outcome.error().get<std::string>();
  });
  EXPECT_EQ(denied, "Failed to save settings.json: Permission denied (os error 13)");
  EXPECT_EQ(read_file(file(kSettingsFile)), "old settings");
  EXPECT_FALSE(exists(file("settings.json.tmp")));
}

TEST_F(StoreTest, AFileWhereTheFolderShouldBeIsReported) {
  write_file(tmp / "data", "a file, not a folder");
  const Outcome outcome = save("save_session", "{}");
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), Json("Failed to create app data directory: Not a directory (os error 20)"));
  EXPECT_EQ(read_file(tmp / "data"), "a file, not a folder");
}

TEST_F(StoreTest, ALinkAtTheTemporaryNameIsReplacedNotFollowed) {
  ASSERT_TRUE(save("save_session", "first").ok());
  write_file(tmp / "users-file", "precious");
  ASSERT_EQ(::symlink((tmp / "users-file").c_str(), file("session.json.tmp").c_str()), 0);
  ASSERT_TRUE(save("save_session", "second").ok());
  EXPECT_EQ(read_file(tmp / "users-file"), "precious");
  EXPECT_EQ(read_file(file(kSessionFile)), "second");
}

// A real process saving in a loop is killed at arbitrary moments; each time
// the data file must hold exactly one text that was saved before.
TEST_F(StoreTest, KillingASaverMidWriteNeverLeavesATornFile) {
  constexpr int kRounds = 50;
  int rounds_with_leftover_temporary = 0;
  long long newest_seen = -1;
  for (int round = 0; round < kRounds; ++round) {
    const std::string first = std::to_string(round * 1000000);
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("LUMVAR_DATA_DIR", data_dir.c_str(), 1);
      ::execl(LUMVAR_STORE_CRASH_HELPER, LUMVAR_STORE_CRASH_HELPER, first.c_str(), nullptr);
      ::_exit(127);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(15 + (round * 37) % 60));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself, status " << status;

    if (!exists(file(kSessionFile))) {
      EXPECT_EQ(newest_seen, -1) << "round " << round << ": the file vanished";
      continue;
    }
    const long long index = testing::crash_text_index(read_file(file(kSessionFile)));
    ASSERT_GE(index, 0) << "round " << round << ": torn or mixed content";
    EXPECT_LE(index, round * 1000000LL + 999999) << "round " << round;
    newest_seen = index;
    if (exists(file("session.json.tmp"))) ++rounds_with_leftover_temporary;
  }
  EXPECT_GE(newest_seen, 0) << "no save ever completed";
  // Proof that kills landed inside a save, not only between saves.
  EXPECT_GT(rounds_with_leftover_temporary, 0);
  std::printf("kill rounds: %d, leftover temporary files: %d\n", kRounds, rounds_with_leftover_temporary);
}

}  // namespace
}  // namespace lumvar
