#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/reading.h"
#include "files_test_fixture.h"

namespace lumvar {
namespace {

using Clock = std::chrono::steady_clock;

// A file of `size` bytes without writing them: a hole reads back as NULs,
// which are valid UTF-8.
std::string sized_file(TempTree& tree, const std::string& rel, off_t size) {
  const std::string path = tree.file(rel);
  if (truncate(path.c_str(), size) != 0) ADD_FAILURE() << "truncate " << path;
  return path;
}

Json error_info(const std::string& code, const Json& params, const std::string& message) {
  return Json({{"code", code}, {"params", params}, {"message", message}});
}

// How many times a read paused to try again: counted, not timed, so a slow
// machine cannot make a read that never retried look like one that did.
template <typename Read>
int retries_of(const AppState& state, const std::string& path, Read read) {
  int pauses = 0;
  const ReadRetry counting{[](void* count) { ++*static_cast<int*>(count); }, &pauses};
  (void)read(state, path, counting);
  return pauses;
}

int retries_of(const AppState& state, const std::string& path) { return retries_of(state, path, read_markdown_file); }

long long milliseconds_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A document of megabytes is read off the main loop; the commands that change
// the added folders stay on it.
TEST_F(FileCommandsTest, OnlyTheDocumentReadRunsOnTheWorker) {
  for (const std::string& name : dispatcher.commands().names()) {
    EXPECT_EQ(dispatcher.runs_on(name), name == "read_markdown_file" ? RunsOn::Worker : RunsOn::MainLoop) << name;
  }
}

TEST_F(FileCommandsTest, ReadReturnsTheWholeTextUpToEightMebibytes) {
  const std::string root = tree.dir("root");
  const std::string text = "\xEF\xBB\xBF# Title\r\nbody \xE2\x9C\x93\n";
  const std::string doc = tree.file("root/doc.md", text);
  add_root(root);
  EXPECT_EQ(value("read_markdown_file", {{"path", doc}}).dump(),
            Json({{"path", doc}, {"content", text}, {"size", text.size()}}).dump());

  struct Case {
    off_t size;
    std::string size_mb;  // empty when the file is returned
  };
  const std::vector<Case> cases = {
      {8388608, ""}, {8388609, "8.0"}, {9437184, "9.0"}, {9961472, "9.5"}, {0, ""},
  };
  for (const Case& c : cases) {
    const std::string path = sized_file(tree, "root/s" + std::to_string(c.size) + ".md", c.size);
    const Outcome outcome = call("read_markdown_file", {{"path", path}});
    if (c.size_mb.empty()) {
      ASSERT_TRUE(outcome.ok()) << c.size;
      EXPECT_EQ(outcome.value()["size"], c.size);
      EXPECT_EQ(outcome.value()["content"].get<std::string>().size(), static_cast<std::size_t>(c.size));
    } else {
      ASSERT_FALSE(outcome.ok()) << c.size;
      EXPECT_EQ(outcome.error(), error_info("fileTooLarge", {{"maxMb", "8"}, {"sizeMb", c.size_mb}},
                                            "File is too large (" + c.size_mb + " MB, over the 8 MB limit)"));
    }
  }
}

TEST_F(FileCommandsTest, ReadRefusesWhatIsNotAMarkdownFileInScope) {
  TempTree outside;
  const std::string root = tree.dir("root");
  const std::string notes = tree.file("root/notes.txt", "text");
  tree.link("root/alias.md", notes);
  tree.dir("root/folder.md");
  tree.file("root/bad.md", "ok \xC3\x28 not UTF-8");
  const std::string secret = outside.file("secret.md", "x");
  tree.link("root/escape.md", secret);

  EXPECT_EQ(rejection("read_markdown_file", {{"path", notes}}),
            error_info("unknown", Json::object(), "No folder has been added"));
  add_root(root);
  const Json unreadable = error_info("readFailed", {{"detail", "stream did not contain valid UTF-8"}},
                                     "Failed to read file: stream did not contain valid UTF-8");
  const std::vector<std::pair<std::string, Json>> cases = {
      {secret, error_info("unknown", Json::object(), "Path is outside the added folders")},
      {tree.path("root/escape.md"), error_info("unknown", Json::object(), "Path is outside the added folders")},
      {notes, error_info("notMarkdown", Json::object(), "Only Markdown files can be displayed")},
      {tree.path("root/alias.md"), error_info("notMarkdown", Json::object(), "Only Markdown files can be displayed")},
      {tree.path("root/folder.md"), error_info("readFailed", {{"detail", "Is a directory (os error 21)"}},
                                               "Failed to read file: Is a directory (os error 21)")},
      {tree.path("root/bad.md"), unreadable},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(rejection("read_markdown_file", {{"path", path}}), expected) << path;
    // Only a missing file is waited for.
    EXPECT_EQ(retries_of(state, path), 0) << path;
  }
  // A file missing after the scope check (an editor replacing it) is.
  EXPECT_EQ(retries_of(state, tree.path("root/gone.md"), read_document), READ_ATTEMPTS - 1);
}

TEST(ReadDocument, WaitsForAFileThatIsBeingReplaced) {
  // An editor replacing a file leaves it missing for a moment. Back within
  // ~100 ms it is read; back only after 200 ms the read has given up.
  TempTree tree;
  const std::string doc = tree.path("doc.md");
  AppState state;
  state.roots.with([&](std::vector<std::string>& roots) { roots.push_back(tree.root()); });
  struct Case {
    std::chrono::milliseconds back_after;
    bool read;
  };
  for (const Case& c : {Case{std::chrono::milliseconds(30), true}, Case{std::chrono::milliseconds(300), false}}) {
    unlink(doc.c_str());
    std::thread writer([&] {
      std::this_thread::sleep_for(c.back_after);
      // Written aside and renamed into place, as editors do, so the reader
      // never sees a half-written file.
      tree.file("doc.tmp", "new");
      rename(tree.path("doc.tmp").c_str(), doc.c_str());
    });
    const Clock::time_point start = Clock::now();
    const Result<FileContent, ErrorInfo> outcome = read_document(state, doc);
    const long long elapsed = milliseconds_since(start);
    writer.join();
    if (c.read) {
      ASSERT_TRUE(outcome.ok()) << outcome.error().to_json().dump();
      EXPECT_EQ(outcome.value().content, "new");
    } else {
      ASSERT_FALSE(outcome.ok());
      EXPECT_EQ(outcome.error().to_json(),
                error_info("readFailed", {{"detail", "No such file or directory (os error 2)"}},
                           "Failed to read file: No such file or directory (os error 2)"));
      EXPECT_GE(elapsed, 2 * READ_RETRY_DELAY.count());
    }
  }
}

// The scope is checked on the path, then the file is opened by that path
// again; a folder on the way swapped for a link in between must not lead the
// read outside. read_document is the half after the check, so calling it on
// a path that now leads outside is the swap having happened.
TEST_F(FileCommandsTest, ReadChecksTheFileItOpenedAgainstTheScope) {
  TempTree outside;
  const std::string root = tree.dir("root");
  outside.file("docs/doc.md", "secret");
  tree.file("root/docs/doc.md", "inside");
  add_root(root);
  const std::string doc = tree.path("root/docs/doc.md");
  ASSERT_TRUE(read_document(state, doc).ok());

  ASSERT_EQ(rename(tree.path("root/docs").c_str(), tree.path("root/docs.real").c_str()), 0);
  tree.link("root/docs", outside.path("docs"));
  const Result<FileContent, ErrorInfo> swapped = read_document(state, doc);
  ASSERT_FALSE(swapped.ok()) << swapped.value().content;
  EXPECT_EQ(swapped.error().to_json(), error_info("unknown", Json::object(), "Path is outside the added folders"));

  // The same swap racing real reads: the folder and the link trade places
  // again and again while the command reads; no read may return the secret.
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      renameat2(AT_FDCWD, tree.path("root/docs").c_str(), AT_FDCWD, tree.path("root/docs.real").c_str(),
                RENAME_EXCHANGE);
    }
  });
  int inside = 0;
  for (int i = 0; i < 3000; ++i) {
    const Outcome outcome = call("read_markdown_file", {{"path", doc}});
    if (!outcome.ok()) continue;
    ASSERT_EQ(outcome.value()["content"], "inside") << "read " << i << " escaped the added folder";
    ++inside;
  }
  stop.store(true);
  swapper.join();
  EXPECT_GT(inside, 0);
}

TEST_F(FileCommandsTest, ReadReportsAFileWithoutPermissionAtOnce) {
  const std::string root = tree.dir("root");
  const std::string doc = tree.file("root/private.md", "secret");
  add_root(root);
  ASSERT_EQ(chmod(doc.c_str(), 0), 0);
  const std::string seen = run_unprivileged([&] {
    const Outcome outcome = call("read_markdown_file", {{"path", doc}});
    const int retries = retries_of(state, doc);
    return (outcome.ok() ? outcome.value() : outcome.error()).dump() +
           (retries > 0 ? " after " + std::to_string(retries) + " retries" : "");
  });
  EXPECT_EQ(seen, error_info("readFailed", {{"detail", "Permission denied (os error 13)"}},
                             "Failed to read file: Permission denied (os error 13)")
                      .dump());
}

TEST_F(FileCommandsTest, ReadDoesNotWaitOnAPipeNamedLikeADocument) {
  const std::string root = tree.dir("root");
  ASSERT_EQ(mkfifo(tree.path("root/pipe.md").c_str(), 0644), 0);
  add_root(root);
  const Outcome outcome = call("read_markdown_file", {{"path", tree.path("root/pipe.md")}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value()["content"], "");
}

TEST_F(FileCommandsTest, StatFileIsTrueForAnyRegularFileInScope) {
  TempTree outside;
  const std::string root = tree.dir("root");
  const std::string notes = tree.file("root/notes.txt");
  const std::string doc = tree.file("root/doc.md");
  const std::string secret = outside.file("secret.md");
  tree.link("root/escape.md", secret);
  tree.link("root/alias.md", doc);
  EXPECT_EQ(value("stat_file", {{"path", doc}}), false);  // no folder added yet
  add_root(root);
  const std::vector<std::pair<std::string, bool>> cases = {
      {doc, true},
      {notes, true},
      {tree.path("root/alias.md"), true},
      {root, false},
      {tree.path("root/missing.md"), false},
      {secret, false},
      {tree.path("root/escape.md"), false},
      {"", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(value("stat_file", {{"path", path}}), expected) << path;
  EXPECT_EQ(rejection("read_markdown_file", {{"path", notes}})["code"], "notMarkdown");
}

TEST(SizeInMib, WritesExactlyOneDecimal) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {8388609, "8.0"}, {9961472, "9.5"}, {9437184, "9.0"}, {1048576ULL * 1024, "1024.0"},
      {8912896, "8.5"}, {8965324, "8.5"}, {9175040, "8.8"}, {8650752, "8.2"},  // exact ties go to the even digit
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(size_in_mib(bytes), text) << bytes;
}

}  // namespace
}  // namespace lumvar
