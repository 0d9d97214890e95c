#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "core/app_state.h"
#include "core/commands.h"
#include "core/events.h"
#include "testing/fs_fixture.h"
#include "testing/pumped_loop.h"
#include "watch/debouncer.h"
#include "watch/inotify_translator.h"
#include "watch/page_delivery.h"
#include "watch/watch_commands.h"
#include "watch/watch_set.h"

namespace lumvar {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::make_dir;
using testing::PumpedLoop;
using testing::run_as_nobody;
using testing::TempDir;
using testing::write_file;

struct Emitted {
  std::string name;
  Json payload;
  Clock::time_point at;
};

// Records what reaches the page, and checks that it arrives on the loop's
// thread, never on the watcher's.
class RecordingSink : public EventSink {
 public:
  bool emit(std::string_view name, const Json& payload) override {
    EXPECT_EQ(std::this_thread::get_id(), owner_) << "emit ran off the event loop";
    emitted.push_back({std::string(name), payload, Clock::now()});
    return true;
  }
  std::vector<Emitted> emitted;

 private:
  std::thread::id owner_ = std::this_thread::get_id();
};

// inotify watches the process holds: the "inotify wd:" lines of every inotify
// descriptor's fdinfo, so the count is the kernel's, not ours.
int inotify_watch_count() {
  int count = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(fd.path(), error).string() != "anon_inode:inotify") continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    for (std::string line; std::getline(info, line);) count += line.rfind("inotify wd:", 0) == 0;
  }
  return count;
}

int watcher_thread_count() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    count += name == "lumvar-watch";
  }
  return count;
}

void touch(const std::string& path) {
  std::ofstream out(path, std::ios::app);
  out << "x";
}

// One added folder, the watch_files command, and a loop the test pumps.
class WatchTest : public ::testing::Test {
 protected:
  WatchTest() {
    state.roots.with([&](std::vector<std::string>& roots) { roots.push_back(tmp.path() + "/root"); });
    make_dir(root());
    register_watch_commands(dispatcher.commands(), state, sink, loop);
  }
  ~WatchTest() override {
    state.watcher.with([](std::unique_ptr<WatchHandle>& w) { w.reset(); });
  }

  std::string root() const { return tmp.path() + "/root"; }
  Outcome watch(const std::vector<std::string>& paths) {
    return dispatcher.call("watch_files", Json{{"paths", paths}});
  }
  void watch_ok(const std::vector<std::string>& paths) {
    const Outcome outcome = watch(paths);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value(), Json(nullptr));
  }
  // The file-changed payloads that arrive within `wait` of now.
  std::multiset<std::string> changes_within(Clock::duration wait) {
    const std::size_t before = sink.emitted.size();
    loop.run_until(Clock::now() + wait);
    std::multiset<std::string> paths;
    for (std::size_t i = before; i < sink.emitted.size(); ++i) {
      EXPECT_EQ(sink.emitted[i].name, kEventFileChanged);
      paths.insert(sink.emitted[i].payload.get<std::string>());
    }
    return paths;
  }
  // Long enough for a debounced change on a loaded machine; negative checks
  // can only pass wrongly, never fail wrongly, when the machine is slower.
  static constexpr auto kSettle = 700ms;

  TempDir tmp;
  AppState state;
  RecordingSink sink;
  PumpedLoop loop;
  Dispatcher dispatcher;
};

TEST(WatchSetTest, RequestedPathsResolveOrAreLeftOut) {
  TempDir tmp;
  make_dir(tmp / "in");
  make_dir(tmp / "in/sub");
  make_dir(tmp / "out");
  write_file(tmp / "in/file.md", "");
  ASSERT_EQ(::symlink((tmp / "in").c_str(), (tmp / "out/link").c_str()), 0);
  ASSERT_EQ(::symlink("file.md", (tmp / "in/link.md").c_str()), 0);
  const auto in_scope = [&](const std::string& folder) { return folder.rfind(tmp / "in", 0) == 0; };
  const std::string in = tmp / "in";
  const WatchSet set = resolve_watch_set(
      {
          in + "/a.md",           // kept
          "/",                    // no parent, no name
          in + "/sub/..",         // ends in ..
          "relative/a.md",        // no folder to resolve
          in + "/missing/a.md",   // folder does not exist
          tmp / "out/b.md",       // folder outside the added ones
          in + "/file.md/c.md",   // "folder" is a file
          tmp / "out/link/d.md",  // through a link into scope: canonical folder
          in + "//sub/./e.md/",   // doubled, dotted and trailing separators
          in + "/sub/../a.md",    // same file as the first, listed again
          in + "/link.md",        // a link as the file: its own name
      },
      in_scope);
  EXPECT_EQ(set.files,
            (std::vector<std::string>{in + "/a.md", in + "/d.md", in + "/sub/e.md", in + "/a.md", in + "/link.md"}));
  EXPECT_EQ(set.folders, (std::vector<std::string>{in, in + "/sub"}));
}

TEST(DebouncerTest, RepeatsOfOneKindMergeAndPathsWaitUntilQuiet) {
  const DebounceTimes times{};
  Debouncer debouncer(times);
  const Clock::time_point t0{};
  const auto ev = [](FsEventKind kind, std::vector<std::string> paths) { return FsEvent{kind, std::move(paths)}; };
  EXPECT_FALSE(debouncer.next_examination());

  debouncer.add(ev(FsEventKind::DataModified, {"/w/a"}), t0);
  debouncer.add(ev(FsEventKind::WriteClosed, {"/w/a"}), t0 + 10ms);
  debouncer.add(ev(FsEventKind::DataModified, {"/w/a"}), t0 + 20ms);
  debouncer.add(ev(FsEventKind::Renamed, {"/w/x", "/w/b"}), t0 + 30ms);
  debouncer.add(ev(FsEventKind::Renamed, {"/w/y", "/w/b"}), t0 + 40ms);
  EXPECT_EQ(debouncer.next_examination(), t0 + 220ms);
  EXPECT_TRUE(debouncer.take_due(t0 + 219ms).empty());
  EXPECT_EQ(debouncer.next_examination(), t0 + 269ms) << "examinations are a tick apart";

  std::vector<WatchBatch> due = debouncer.take_due(t0 + 269ms);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(
      due[0].events,
      (std::vector<FsEvent>{ev(FsEventKind::WriteClosed, {"/w/a"}), ev(FsEventKind::DataModified, {"/w/a"}),
                            ev(FsEventKind::Renamed, {"/w/x", "/w/b"}), ev(FsEventKind::Renamed, {"/w/y", "/w/b"})}));
  EXPECT_TRUE(due[0].errors.empty());
  EXPECT_FALSE(debouncer.next_examination());

  // A path that never goes quiet is still delivered once the longest hold has passed.
  const Clock::time_point t1 = t0 + 10s;
  for (int i = 0; i <= 1000; i += 100) debouncer.add(ev(FsEventKind::DataModified, {"/w/log"}), t1 + i * 1ms);
  debouncer.add_error("first");
  debouncer.add_error("second");
  due = debouncer.take_due(t1 + 1000ms);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].events, (std::vector<FsEvent>{ev(FsEventKind::DataModified, {"/w/log"})}));
  EXPECT_EQ(due[1].errors, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(due[1].events.empty());
}

// Records laid out exactly as read() returns them from an inotify descriptor.
std::string record(int wd, std::uint32_t mask, std::uint32_t cookie, const std::string& name) {
  const std::size_t padded = name.empty() ? 0 : (name.size() / 16 + 1) * 16;
  inotify_event header{wd, mask, cookie, static_cast<std::uint32_t>(padded)};
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes += name;
  bytes.resize(sizeof header + padded, '\0');
  return bytes;
}

TEST(InotifyTranslatorTest, RecordsBecomeEventsAndErrors) {
  InotifyTranslator translator;
  translator.watch(1, "/w");
  translator.watch(2, "/");
  WatchBatch out;
  translator.translate(record(1, IN_MODIFY, 0, "a.md") + record(2, IN_CREATE | IN_ISDIR, 0, "top") +
                           record(1, IN_MOVED_FROM, 7, "old.md") + record(1, IN_MOVED_TO, 7, "new.md") +
                           record(1, IN_MOVED_FROM, 8, "gone.md") + record(1, IN_DELETE, 0, "b.md") +
                           record(1, IN_MOVED_TO, 9, "came.md") + record(0, IN_Q_OVERFLOW, 0, "") +
                           record(1, IN_DELETE_SELF, 0, "") + record(1, IN_IGNORED, 0, "") +
                           record(1, IN_MODIFY, 0, "late.md") + record(1, IN_MOVED_FROM, 10, "last.md"),
                       out);
  const std::vector<FsEvent> expected = {
      {FsEventKind::DataModified, {"/w/a.md"}},
      {FsEventKind::Created, {"/top"}},
      {FsEventKind::Renamed, {"/w/old.md", "/w/new.md"}},
      {FsEventKind::RenamedFrom, {"/w/gone.md"}},
      {FsEventKind::Removed, {"/w/b.md"}},
      {FsEventKind::RenamedTo, {"/w/came.md"}},
      {FsEventKind::FolderGone, {"/w"}},
  };
  EXPECT_EQ(out.events, expected);
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_NE(out.errors[0].find("dropped"), std::string::npos) << out.errors[0];
  // "late.md" came after the watch was dropped and is not reported; the last
  // moved-from had no partner in the buffer and is reported on its own.
  WatchBatch rest;
  translator.translate(record(2, IN_MOVED_FROM, 11, "x") + record(2, IN_MOVED_TO, 12, "y"), rest);
  EXPECT_EQ(rest.events, (std::vector<FsEvent>{{FsEventKind::RenamedFrom, {"/x"}}, {FsEventKind::RenamedTo, {"/y"}}}));
}

TEST(PageDeliveryTest, BatchesBecomePageEventsOnTheLoop) {
  PumpedLoop loop;
  RecordingSink sink;
  const BatchCallback deliver = deliver_to_page({"/w/a.md", "/w/b.md", "/w/a.md", "/w/\xFF.md", "/w/c.md"}, sink, loop);
  std::thread watcher_thread([&] {
    deliver(WatchBatch{{{FsEventKind::DataModified, {"/w//a.md"}},
                        {FsEventKind::Renamed, {"/w/b.md", "/w/z.md"}},
                        {FsEventKind::Removed, {"/w/\xFF.md"}},
                        {FsEventKind::Created, {"/w/c.md.tmp"}},
                        {FsEventKind::FolderGone, {"/w"}}},
                       {}});
    deliver(WatchBatch{{}, {"one went wrong", "two went wrong"}});
  });
  watcher_thread.join();
  EXPECT_TRUE(sink.emitted.empty()) << "nothing reaches the page before the loop runs";
  loop.run_until(Clock::now() + 100ms);
  std::vector<std::pair<std::string, Json>> got;
  for (const Emitted& e : sink.emitted) got.emplace_back(e.name, e.payload);
  const std::vector<std::pair<std::string, Json>> expected = {
      {kEventFileChanged, "/w/a.md"},
      {kEventFileChanged, "/w/b.md"},
      {kEventFileChanged, "/w/\xEF\xBF\xBD.md"},
      {kEventWatchError, "one went wrong; two went wrong"},
  };
  EXPECT_EQ(got, expected);
}

TEST_F(WatchTest, TwoFilesInOneFolderShareOneWatchAndReportIndependently) {
  write_file(root() + "/a.md", "a");
  write_file(root() + "/b.md", "b");
  const int before = inotify_watch_count();
  watch_ok({root() + "/a.md", root() + "/b.md"});
  EXPECT_EQ(inotify_watch_count(), before + 1);
  EXPECT_EQ(watcher_thread_count(), 1);

  touch(root() + "/a.md");
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{root() + "/a.md"}));
  touch(root() + "/b.md");
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{root() + "/b.md"}));
}

TEST_F(WatchTest, OnePathListedTwiceOrReachedThroughALinkReportsOncePerBatch) {
  make_dir(root() + "/real");
  ASSERT_EQ(::symlink((root() + "/real").c_str(), (root() + "/link").c_str()), 0);
  write_file(root() + "/real/a.md", "a");
  watch_ok({root() + "/link/a.md", root() + "/real/a.md", root() + "/link/a.md"});
  touch(root() + "/real/a.md");
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{root() + "/real/a.md"}));
}

// Every way a file changes, each in its own folder, all watched at once.
TEST_F(WatchTest, WhatEditorsAndGeneratorsDoIsReportedAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> before;
    std::function<void(const std::string& dir)> act;
    bool reported;
  };
  const auto nothing = [](const std::string&) {};
  const auto existing = [](const std::string& dir) { write_file(dir + "/doc.md", "old"); };
  const std::string outside = tmp / "outside";
  make_dir(outside);
  const std::vector<Case> cases = {
      {"written", existing, [](const std::string& d) { write_file(d + "/doc.md", "new"); }, true},
      {"created after the call", nothing, [](const std::string& d) { write_file(d + "/doc.md", "new"); }, true},
      {"deleted", existing, [](const std::string& d) { ::unlink((d + "/doc.md").c_str()); }, true},
      {"replaced by rename", existing,
       [](const std::string& d) {
         write_file(d + "/.doc.md.swp", "new");
         ::rename((d + "/.doc.md.swp").c_str(), (d + "/doc.md").c_str());
       },
       true},
      {"renamed away", existing, [](const std::string& d) { ::rename((d + "/doc.md").c_str(), (d + "/x.md").c_str()); },
       true},
      {"moved in from an unwatched folder", existing,
       [&](const std::string& d) {
         const std::string source = outside + "/" + std::filesystem::path(d).filename().string();
         write_file(source, "new");
         ::rename(source.c_str(), (d + "/doc.md").c_str());
       },
       true},
      {"permissions changed", existing, [](const std::string& d) { ::chmod((d + "/doc.md").c_str(), 0600); }, true},
      {"another file written", existing, [](const std::string& d) { write_file(d + "/other.md", "x"); }, false},
      {"a longer name written", existing, [](const std::string& d) { write_file(d + "/doc.md.bak", "x"); }, false},
      {"a subfolder's file of the same name", existing,
       [](const std::string& d) {
         make_dir(d + "/sub");
         write_file(d + "/sub/doc.md", "x");
         ::unlink((d + "/sub/doc.md").c_str());
       },
       false},
  };
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string dir = root() + "/case" + std::to_string(i);
    make_dir(dir);
    cases[i].before(dir);
    paths.push_back(dir + "/doc.md");
  }
  watch_ok(paths);
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i].act(root() + "/case" + std::to_string(i));
  const std::multiset<std::string> changed = changes_within(kSettle);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(changed.count(paths[i]), cases[i].reported ? 1u : 0u) << cases[i].name;
  }
  EXPECT_EQ(changed.size(), static_cast<std::size_t>(
                                std::count_if(cases.begin(), cases.end(), [](const Case& c) { return c.reported; })));
}

TEST_F(WatchTest, ABurstOfWritesIsOneChange) {
  const std::string doc = root() + "/doc.md";
  write_file(doc, "");
  watch_ok({doc});
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 100; ++i) {
    write_file(doc, "version " + std::to_string(i));
    std::this_thread::sleep_until(start + (i + 1) * 1ms);
  }
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{doc}));
  // The watcher is not stuck after a burst.
  touch(doc);
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{doc}));
}

// The exact figures are measured by the watch benchmark; this only keeps the
// delay inside a window a loaded machine still meets.
TEST_F(WatchTest, AChangeArrivesAfterTheDebounceInterval) {
  const std::string doc = root() + "/doc.md";
  write_file(doc, "");
  watch_ok({doc});
  for (int sample = 0; sample < 3; ++sample) {
    const std::size_t before = sink.emitted.size();
    const Clock::time_point written = Clock::now();
    touch(doc);
    loop.run_until(written + 2s, [&] { return sink.emitted.size() > before; });
    ASSERT_GT(sink.emitted.size(), before) << "no event at all";
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(sink.emitted.back().at - written);
    EXPECT_GE(delay, 200ms);
    EXPECT_LT(delay, 600ms);
    loop.run_until(Clock::now() + 100ms);
  }
}

TEST_F(WatchTest, NothingValidToWatchStopsWatching) {
  const std::string doc = root() + "/doc.md";
  write_file(doc, "");
  for (const std::vector<std::string>& paths :
       {std::vector<std::string>{}, std::vector<std::string>{tmp / "elsewhere.md", "/", root() + "/missing/x.md"}}) {
    watch_ok({doc});
    EXPECT_EQ(watcher_thread_count(), 1);
    watch_ok(paths);
    EXPECT_EQ(watcher_thread_count(), 0);
    EXPECT_EQ(inotify_watch_count(), 0);
    touch(doc);
    EXPECT_TRUE(changes_within(500ms).empty());
  }
}

TEST_F(WatchTest, ANewSetReplacesTheOldOne) {
  write_file(root() + "/a.md", "");
  write_file(root() + "/b.md", "");
  watch_ok({root() + "/a.md"});
  watch_ok({root() + "/b.md"});
  EXPECT_EQ(watcher_thread_count(), 1);
  touch(root() + "/a.md");
  touch(root() + "/b.md");
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{root() + "/b.md"}));
}

// Runs as another user so that the folder's permissions bind even when the
// suite runs as root; the earlier set must keep working after each failure.
TEST_F(WatchTest, AFailingCallKeepsTheEarlierSet) {
  make_dir(root() + "/locked", 0311);
  const std::string doc = root() + "/doc.md";
  write_file(doc, "");
  ::chmod(doc.c_str(), 0666);
  const std::string report = run_as_nobody([&] {
    std::string out;
    const auto attempt = [&](const std::vector<std::string>& paths) {
      const Outcome outcome = watch(paths);
      out += (outcome.ok() ? std::string("ok") : outcome.error().get<std::string>()) + "\n";
    };
    attempt({doc});
    attempt({doc, root() + "/locked/x.md"});
    // Out of descriptors: the inotify instance itself cannot be made. The
    // limit stays at 2 so the running watcher can still poll its two.
    if (::fcntl(0, F_GETFD) < 0) ::open("/dev/null", O_RDONLY);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t old_limit = limit.rlim_cur;
    limit.rlim_cur = 2;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    attempt({doc});
    limit.rlim_cur = old_limit;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    touch(doc);
    for (const std::string& path : changes_within(kSettle)) out += "changed " + path + "\n";
    return out;
  });
  EXPECT_EQ(report,
            "ok\n"
            "Failed to start watching: cannot watch " +
                root() +
                "/locked: Permission denied (os error 13)\n"
                "Failed to start watching: the limit on open files or inotify instances was reached "
                "(fs.inotify.max_user_instances): Too many open files (os error 24)\n"
                "changed " +
                doc + "\n");
}

}  // namespace
}  // namespace lumvar
