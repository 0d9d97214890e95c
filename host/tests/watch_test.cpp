#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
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
#include "watch/tree_watch.h"
#include "watch/watch_commands.h"
#include "watch/watch_set.h"
#include "watch/watcher.h"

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
    for (std::string line; std::getline(info, line);) {
      if (line.starts_with("inotify wd:")) ++count;
    }
  }
  return count;
}

int watcher_thread_count() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "lumvar-watch") ++count;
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
    state.tree_watcher.with([](std::unique_ptr<WatchHandle>& w) { w.reset(); });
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
  const std::string in = tmp / "in";
  const ScopeTop top_of = [&](const std::string& folder) -> std::optional<std::string> {
    if (folder.starts_with(in)) return in;
    return std::nullopt;
  };
  const WatchSet set = resolve_watch_set(
      {
          in + "/a.md",                 // kept
          "/",                          // no parent, no name
          in + "/sub/..",               // ends in ..
          "relative/a.md",              // no folder to resolve
          in + "/missing/deeper/a.md",  // folder missing for now: followed until it appears
          in + "/missing/../x/a.md",    // a missing folder climbed out of with ..
          tmp / "out/b.md",             // folder outside the added ones
          tmp / "out/gone/b.md",        // missing folder outside the added ones
          in + "/file.md/c.md",         // "folder" is a file
          tmp / "out/link/d.md",        // through a link into scope: canonical folder, requested name
          in + "//sub/./e.md/",         // doubled, dotted and trailing separators
          in + "/sub/../a.md",          // same file as the first, listed again
          in + "/link.md",              // a link as the file: its own name
      },
      top_of);
  EXPECT_EQ(set.files, (std::vector<WatchedFile>{
                           {in + "/a.md", in + "/a.md"},
                           {in + "/missing/deeper/a.md", in + "/missing/deeper/a.md"},
                           {tmp / "out/link/d.md", in + "/d.md"},
                           {in + "//sub/./e.md/", in + "/sub/e.md"},
                           {in + "/sub/../a.md", in + "/a.md"},
                           {in + "/link.md", in + "/link.md"},
                       }));
  std::vector<std::pair<std::string, std::string>> folders;
  for (const WatchedFolder& folder : set.folders) folders.emplace_back(folder.path, folder.top);
  EXPECT_EQ(folders, (std::vector<std::pair<std::string, std::string>>{
                         {in, in}, {in + "/missing/deeper", in}, {in + "/sub", in}}));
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
  for (int i = 0; i <= 250; i += 50) debouncer.add(ev(FsEventKind::DataModified, {"/w/log"}), t1 + i * 1ms);
  debouncer.add_error("first");
  debouncer.add_error("second");
  due = debouncer.take_due(t1 + 250ms);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].events, (std::vector<FsEvent>{ev(FsEventKind::DataModified, {"/w/log"})}));
  EXPECT_EQ(due[1].errors, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(due[1].events.empty());
}

// Runs the debouncer the way the watcher thread does, on a simulated clock:
// writes arrive every `every` for `length`, and the thread wakes at each
// examination time. Returns when each batch went out.
std::vector<Clock::duration> deliveries(Clock::duration every, Clock::duration length) {
  Debouncer debouncer(DebounceTimes{});
  const Clock::time_point t0{};
  std::vector<Clock::duration> out;
  Clock::time_point next_write = t0;
  for (Clock::time_point now = t0; now <= t0 + length + 1s;) {
    if (next_write <= now && next_write < t0 + length) {
      debouncer.add({FsEventKind::DataModified, {"/w/log.md"}}, next_write);
      next_write += every;
    }
    const auto examine = debouncer.next_examination();
    if (examine && *examine <= now) {
      for (const WatchBatch& batch : debouncer.take_due(now)) {
        if (!batch.events.empty()) out.push_back(now - t0);
      }
    }
    // The thread sleeps until the next write or examination, whichever is first.
    Clock::time_point wake = next_write < t0 + length ? next_write : t0 + length + 2s;
    if (const auto after = debouncer.next_examination()) wake = std::min(wake, std::max(*after, now + 1ms));
    now = std::max(wake, now + 1ms);
  }
  return out;
}

TEST(DebouncerTest, AFileWrittenWithoutPauseIsFollowedLiveAndABurstIsOneChange) {
  struct Case {
    const char* name;
    Clock::duration every;
    Clock::duration length;
  };
  for (const Case& c : {Case{"a write every millisecond", 1ms, 3s}, Case{"an append every 100 ms", 100ms, 3s}}) {
    const std::vector<Clock::duration> at = deliveries(c.every, c.length);
    ASSERT_GE(at.size(), 2u) << c.name;
    for (std::size_t i = 1; i < at.size(); ++i) {
      // At least three versions a second, however long the writing goes on.
      EXPECT_LE(at[i] - at[i - 1], 333ms) << c.name << ", delivery " << i;
    }
    EXPECT_GE(at.size(), 9u) << c.name;
  }
  const std::vector<Clock::duration> burst = deliveries(1ms, 100ms);
  EXPECT_EQ(burst.size(), 1u) << "100 writes in 100 ms";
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
      {FsEventKind::Created, {"/top"}, true},
      {FsEventKind::Renamed, {"/w/old.md", "/w/new.md"}},
      {FsEventKind::RenamedFrom, {"/w/gone.md"}},
      {FsEventKind::Removed, {"/w/b.md"}},
      {FsEventKind::RenamedTo, {"/w/came.md"}},
      {FsEventKind::QueueOverflow, {}},
      {FsEventKind::FolderGone, {"/w"}},
  };
  EXPECT_EQ(out.events, expected);
  EXPECT_TRUE(out.errors.empty());
  // "late.md" came after the watch was dropped and is not reported; the last
  // moved-from had no partner in the buffer and is reported on its own.
  WatchBatch rest;
  translator.translate(record(2, IN_MOVED_FROM, 11, "x") + record(2, IN_MOVED_TO, 12, "y"), rest);
  EXPECT_EQ(rest.events, (std::vector<FsEvent>{{FsEventKind::RenamedFrom, {"/x"}}, {FsEventKind::RenamedTo, {"/y"}}}));
}

TEST(PageDeliveryTest, BatchesBecomePageEventsOnTheLoop) {
  PumpedLoop loop;
  RecordingSink sink;
  const BatchCallback deliver = deliver_to_page({{"/w/a.md", "/w/a.md"},
                                                 {"/w/b.md", "/w/b.md"},
                                                 {"/w/a.md", "/w/a.md"},
                                                 {"/w/\xFF.md", "/w/\xFF.md"},
                                                 {"/w/c.md", "/w/c.md"},
                                                 {"/link/c.md", "/w/c.md"},
                                                 {"/v/d.md", "/v/d.md"},
                                                 {"/u/e.md", "/u/e.md"},
                                                 {"/u/sub/f.md", "/u/sub/f.md"}},
                                                sink, loop);
  std::thread watcher_thread([&] {
    deliver(WatchBatch{{{FsEventKind::DataModified, {"/w//a.md"}},
                        {FsEventKind::Renamed, {"/w/b.md", "/w/z.md"}},
                        {FsEventKind::Removed, {"/w/\xFF.md"}},
                        {FsEventKind::Created, {"/w/c.md.tmp"}}},
                       {}});
    deliver(WatchBatch{{{FsEventKind::WriteClosed, {"/w/c.md"}}}, {}});
    // A folder event stands for the files directly inside the folder.
    deliver(WatchBatch{{{FsEventKind::FolderReturned, {"/v"}}, {FsEventKind::FolderRescan, {"/u"}}}, {}});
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
      // One file reached under two names is reported under each, as asked.
      {kEventFileChanged, "/w/c.md"},
      {kEventFileChanged, "/link/c.md"},
      {kEventFileChanged, "/v/d.md"},
      {kEventFileChanged, "/u/e.md"},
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

// The page compares the names it asked for, so a document opened through a
// linked folder (docs/current -> docs/v3) is reported under that name.
TEST_F(WatchTest, APathListedTwiceReportsOnceAndALinkedFolderUnderTheNameAsked) {
  make_dir(root() + "/real");
  ASSERT_EQ(::symlink((root() + "/real").c_str(), (root() + "/link").c_str()), 0);
  write_file(root() + "/real/a.md", "a");
  watch_ok({root() + "/link/a.md", root() + "/real/a.md", root() + "/link/a.md"});
  touch(root() + "/real/a.md");
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{root() + "/link/a.md", root() + "/real/a.md"}));
  watch_ok({root() + "/link/a.md"});
  write_file(root() + "/real/a.md", "b");
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{root() + "/link/a.md"}));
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
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  // A burst that outlasts the longest hold is followed live instead, one
  // change per hold; only a badly overloaded machine stretches 100 writes so.
  const auto expected = static_cast<std::size_t>(1 + took / DebounceTimes{}.longest);
  const std::size_t changes = changes_within(kSettle).count(doc);
  EXPECT_GE(changes, 1u);
  EXPECT_LE(changes, expected) << "the burst took " << took.count() << " ms";
  // The watcher is not stuck after a burst.
  touch(doc);
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{doc}));
}

// The exact figures are measured by the watch benchmark; this only checks that
// a change waits out the debounce interval and then arrives (within the 2 s
// the loop runs, which a loaded machine still meets).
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
    loop.run_until(Clock::now() + 100ms);
  }
}

TEST_F(WatchTest, NothingValidToWatchStopsWatching) {
  const std::string doc = root() + "/doc.md";
  write_file(doc, "");
  for (const std::vector<std::string>& paths :
       {std::vector<std::string>{}, std::vector<std::string>{tmp / "elsewhere.md", "/", doc + "/x.md"}}) {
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

// What build scripts and generators do on every run: the folder holding the
// watched file (or one above it) is deleted or moved aside and made anew.
// After each round the new file is followed, and nothing piles up.
TEST_F(WatchTest, AFolderRebuiltAgainAndAgainKeepsBeingFollowed) {
  struct Case {
    const char* name;
    const char* rebuild;  // run by sh in the added folder
  };
  const std::vector<Case> cases = {
      {"the folder itself", "rm -rf a/b/out && mkdir a/b/out && echo $ROUND > a/b/out/doc.md"},
      {"a folder above it", "rm -rf a && mkdir -p a/b/out && echo $ROUND > a/b/out/doc.md"},
      {"moved aside and replaced",
       "rm -rf old && mv a old && mkdir -p a/b/out.new && echo $ROUND > a/b/out.new/doc.md && "
       "mv a/b/out.new a/b/out"},
  };
  const std::string doc = root() + "/a/b/out/doc.md";
  for (const Case& c : cases) {
    // The rebuilds run through a real shell, as build scripts rewrite folders.
    // NOLINTNEXTLINE(bugprone-command-processor): the commands are the test's own
    ASSERT_EQ(
        std::system(("cd '" + root() + "' && rm -rf a old && mkdir -p a/b/out && echo 0 > a/b/out/doc.md").c_str()), 0);
    watch_ok({doc});
    const int watches = inotify_watch_count();
    for (int round = 1; round <= 3; ++round) {
      const std::string command = "cd '" + root() + "' && ROUND=" + std::to_string(round) + " && " + c.rebuild;
      ASSERT_EQ(std::system(command.c_str()), 0) << c.name;  // NOLINT(bugprone-command-processor): as above
      // The old file's removal and the folder's return may come as two.
      EXPECT_GE(changes_within(kSettle).count(doc), 1u) << c.name << ", round " << round << ": the rebuild";
      touch(doc);
      EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{doc}))
          << c.name << ", round " << round << ": a write to the new file";
      EXPECT_EQ(inotify_watch_count(), watches) << c.name << ", round " << round;
    }
  }
}

TEST_F(WatchTest, AFolderMissingWhenWatchingBeginsIsFollowedUntilItAppears) {
  const std::string doc = root() + "/later/out/doc.md";
  watch_ok({doc, root() + "/later/../escape/doc.md"});
  EXPECT_EQ(watcher_thread_count(), 1);
  make_dir(root() + "/later");
  make_dir(root() + "/later/out");
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{doc})) << "the folder appeared";
  write_file(doc, "now");
  EXPECT_EQ(changes_within(kSettle), (std::multiset<std::string>{doc}));
}

// Fills the kernel's event queue for real: the watcher thread is held inside
// its callback while two files take turns being written (repeats of one
// record would be merged by the kernel) until the queue overflows.
TEST_F(WatchTest, AnOverflowedQueueRescansEveryWatchedFolder) {
  int queue_limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;
  ASSERT_GT(queue_limit, 0);
  make_dir(root() + "/other");
  write_file(root() + "/doc.md", "");
  write_file(root() + "/other/doc.md", "");
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  std::vector<WatchBatch> batches;
  auto started =
      Watcher::start({{root(), root()}, {root() + "/other", root()}}, DebounceTimes{}, [&](const WatchBatch& batch) {
        std::unique_lock lock(mutex);
        batches.push_back(batch);
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
      });
  ASSERT_TRUE(started.ok()) << started.error();
  touch(root() + "/doc.md");
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return !batches.empty(); })) << "the first change never came";
  }
  const int a = ::open((root() + "/noise-a").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const int b = ::open((root() + "/noise-b").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  for (int i = 0; i < queue_limit + 1000; ++i) ASSERT_EQ(::write(i % 2 ? a : b, "x", 1), 1);
  ::close(a);
  ::close(b);
  {
    std::unique_lock lock(mutex);
    release = true;
    changed.notify_all();
    const auto rescanned = [&](const std::string& folder) {
      return std::ranges::any_of(batches, [&](const WatchBatch& batch) {
        return std::ranges::count(batch.events, FsEvent{FsEventKind::FolderRescan, {folder}}) > 0;
      });
    };
    EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return rescanned(root()) && rescanned(root() + "/other"); }))
        << "no rescan after the overflow";
    for (const WatchBatch& batch : batches) EXPECT_TRUE(batch.errors.empty()) << batch.errors.front();
  }
  started.value().reset();
}

// Waiting can fail for good (here: a descriptor limit below the two the
// thread polls); dropping the watcher must still end its thread. Runs in a
// child so a hang is seen as one and the limit binds nothing else.
TEST_F(WatchTest, DroppingAWatcherWhoseWaitKeepsFailingDoesNotHang) {
#ifdef LUMVAR_SANITIZED
  // UBSan checks the ending thread's state through a pipe of its own, which a
  // limit of one descriptor forbids; the plain build runs this test.
  GTEST_SKIP() << "needs descriptors the sanitizer runtime cannot do without";
#endif
  const pid_t child = ::fork();
  if (child == 0) {
    auto started = Watcher::start({{root(), root()}}, DebounceTimes{}, [](const WatchBatch&) {});
    if (!started.ok()) ::_exit(2);
    std::this_thread::sleep_for(100ms);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 1;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(3);
    std::this_thread::sleep_for(300ms);
    started.value().reset();
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  pid_t ended = 0;
  for (const Clock::time_point give_up = Clock::now() + 10s; Clock::now() < give_up;) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended != 0) break;
    std::this_thread::sleep_for(20ms);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "dropping the watcher hung";
  }
  ASSERT_EQ(ended, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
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

// ---- The folders the tree shows open ----

TEST(TreeWatchTest, OnlyChangesToWhatAListingShowsReachTheTree) {
  const EventShaper shape = tree_event_shaper(true, {"/r", "/r/open"});
  const FsEvent rescan_r{FsEventKind::FolderRescan, {"/r"}};
  const struct {
    FsEvent event;
    std::optional<FsEvent> shaped;
  } cases[] = {
      {{FsEventKind::Created, {"/r/new.md"}}, rescan_r},
      {{FsEventKind::Removed, {"/r/Old.MARKDOWN"}}, rescan_r},
      {{FsEventKind::RenamedTo, {"/r/x.md"}}, rescan_r},
      {{FsEventKind::RenamedFrom, {"/r/x.md"}}, rescan_r},
      // Writes change a document, not the listing.
      {{FsEventKind::DataModified, {"/r/new.md"}}, std::nullopt},
      {{FsEventKind::WriteClosed, {"/r/new.md"}}, std::nullopt},
      {{FsEventKind::MetadataModified, {"/r/new.md"}}, std::nullopt},
      // Files that are not Markdown, hidden names and node_modules are never listed.
      {{FsEventKind::Created, {"/r/notes.txt"}}, std::nullopt},
      {{FsEventKind::Created, {"/r/.new.md.swp"}}, std::nullopt},
      {{FsEventKind::Created, {"/r/.hidden"}, true}, std::nullopt},
      {{FsEventKind::Created, {"/r/node_modules"}, true}, std::nullopt},
      // A folder counts whatever its name; arriving in an open folder while
      // empty folders are hidden, it asks to be watched itself.
      {{FsEventKind::Removed, {"/r/gone"}, true}, rescan_r},
      {{FsEventKind::Created, {"/r/made"}, true}, FsEvent{FsEventKind::FolderRescan, {"/r"}, true}},
      {{FsEventKind::Created, {"/r/shut/made"}, true}, FsEvent{FsEventKind::FolderRescan, {"/r/shut"}}},
      // A rename between two folders changes both listings.
      {{FsEventKind::Renamed, {"/r/a.md", "/r/open/a.md"}}, FsEvent{FsEventKind::FolderRescan, {"/r", "/r/open"}}},
      {{FsEventKind::Renamed, {"/r/a.md~", "/r/a.md"}}, rescan_r},
      // The folder itself gone, back or rescanned: list it again.
      {{FsEventKind::FolderGone, {"/r/open"}}, FsEvent{FsEventKind::FolderRescan, {"/r/open"}}},
      {{FsEventKind::FolderReturned, {"/r"}}, rescan_r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(c.event), c.shaped) << static_cast<int>(c.event.kind) << " " << c.event.paths.back();
  }
  // Without the rule, a new folder shows in its parent's listing as it is.
  EXPECT_EQ(tree_event_shaper(false, {"/r"})({FsEventKind::Created, {"/r/made"}, true}), rescan_r);
}

TEST(TreeWatchTest, FoldersResolveNearestFirstUpToTheCap) {
  TempDir tmp;
  const std::string r = tmp / "r";
  for (const char* dir :
       {"r", "r/a", "r/a/b", "r/a/b/c", "r/a/e", "r/z", "r/.hidden", "r/node_modules", "r/cache", "out", "out/o"}) {
    make_dir(tmp / dir);
  }
  write_file(tmp / "r/cache/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n");
  write_file(tmp / "r/file.md", "");
  ASSERT_EQ(::symlink((tmp / "r/a").c_str(), (tmp / "out/link").c_str()), 0);
  const ScopeTop top_of = [&](const std::string& folder) -> std::optional<std::string> {
    if (folder.starts_with(r)) return r;
    return std::nullopt;
  };
  const TreeRequest request{
      {r + "/a/b", tmp / "out/link", r, r + "/a/b", r + "/missing", r + "/file.md", tmp / "out/o", "relative"}, false};
  std::vector<std::pair<std::string, std::vector<std::string>>> got;
  for (const TreeFolder& f : resolve_tree_folders(request, top_of, 100)) got.emplace_back(f.path, f.reports);
  // Deduplicated by where they are, named as first asked, nearest the root
  // first; missing, out-of-scope, relative and file paths left out.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                     {r, {r}}, {r + "/a", {tmp / "out/link"}}, {r + "/a/b", {r + "/a/b"}}}));

  // With empty folders hidden, the subfolders a listing walks are watched for
  // their parent's sake, after the open folders of their level.
  got.clear();
  for (const TreeFolder& f : resolve_tree_folders({{r, r + "/a"}, true}, top_of, 100)) {
    got.emplace_back(f.path, f.reports);
  }
  EXPECT_EQ(
      got,
      (std::vector<std::pair<std::string, std::vector<std::string>>>{
          {r, {r}}, {r + "/a", {r + "/a", r}}, {r + "/z", {r}}, {r + "/a/b", {r + "/a"}}, {r + "/a/e", {r + "/a"}}}));
  EXPECT_EQ(resolve_tree_folders({{r, r + "/a"}, true}, top_of, 2).size(), 2u);
}

class TreeWatchCommandTest : public WatchTest {
 protected:
  Outcome watch_dirs(const std::vector<std::string>& paths, bool hide_empty = true) {
    return dispatcher.call("watch_dirs", Json{{"paths", paths}, {"hideEmpty", hide_empty}});
  }
  void watch_dirs_ok(const std::vector<std::string>& paths, bool hide_empty = true) {
    const Outcome outcome = watch_dirs(paths, hide_empty);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
  }
  // The dir-changed payloads that arrive within `wait` of now, in order.
  std::vector<std::string> dir_changes_within(Clock::duration wait) {
    const std::size_t before = sink.emitted.size();
    loop.run_until(Clock::now() + wait);
    std::vector<std::string> folders;
    for (std::size_t i = before; i < sink.emitted.size(); ++i) {
      if (sink.emitted[i].name == kEventDirChanged) folders.push_back(sink.emitted[i].payload.get<std::string>());
    }
    return folders;
  }
};

TEST_F(TreeWatchCommandTest, ABurstInAnOpenFolderIsOneChangeAndOtherFilesNone) {
  make_dir(root() + "/open");
  make_dir(root() + "/shut");
  write_file(root() + "/open/seed.md", "");
  write_file(root() + "/shut/seed.md", "");
  watch_dirs_ok({root() + "/open"}, false);
  for (int i = 0; i < 500; ++i) write_file(root() + "/open/f" + std::to_string(i) + ".md", "x");
  EXPECT_EQ(dir_changes_within(kSettle), std::vector<std::string>{root() + "/open"});

  // Writes to listed files, files that are not Markdown, and folders not open
  // in the tree do not reach it.
  touch(root() + "/open/seed.md");
  write_file(root() + "/open/build.log", "x");
  write_file(root() + "/shut/new.md", "x");
  EXPECT_EQ(dir_changes_within(kSettle), std::vector<std::string>{});

  ::unlink((root() + "/open/f7.md").c_str());
  EXPECT_EQ(dir_changes_within(kSettle), std::vector<std::string>{root() + "/open"});
}

TEST_F(TreeWatchCommandTest, WithEmptyFoldersHiddenAFolderReportsItsParentWhenItGainsOrLosesMarkdown) {
  make_dir(root() + "/shown");
  write_file(root() + "/shown/only.md", "");
  watch_dirs_ok({root()});
  // An empty folder appears: the root is listed again (it stays hidden there)
  // and the folder is watched from then on, so its first Markdown file,
  // written long after it, makes the root list it.
  make_dir(root() + "/later");
  EXPECT_EQ(dir_changes_within(kSettle), std::vector<std::string>{root()});
  write_file(root() + "/later/first.md", "");
  EXPECT_EQ(dir_changes_within(kSettle), std::vector<std::string>{root()});
  // A shown folder that loses its last Markdown file.
  ::unlink((root() + "/shown/only.md").c_str());
  EXPECT_EQ(dir_changes_within(kSettle), std::vector<std::string>{root()});
}

TEST_F(TreeWatchCommandTest, TheTreeIsCappedAndNeverCostsTheOpenFilesTheirWatch) {
  std::vector<std::string> open;
  for (int i = 0; i < 2100; ++i) {
    open.push_back(root() + "/d" + std::to_string(i));
    make_dir(open.back());
  }
  const int before = inotify_watch_count();
  watch_dirs_ok(open, false);
  EXPECT_EQ(inotify_watch_count() - before, static_cast<int>(kMaxTreeFolders));
  // Folders beyond the cap fall back to the tree's refresh; within it, changes arrive.
  write_file(open[2050] + "/beyond.md", "");
  write_file(open[5] + "/within.md", "");
  EXPECT_EQ(dir_changes_within(kSettle), std::vector<std::string>{open[5]});

  // The open files' watcher stands apart: a change reaches both.
  const std::string doc = open[5] + "/doc.md";
  write_file(doc, "");
  watch_ok({doc});
  dir_changes_within(kSettle);
  touch(doc);
  EXPECT_EQ(changes_within(kSettle), std::multiset<std::string>{doc});
  // Closing every folder of the tree stops its watcher and leaves the file's.
  watch_dirs_ok({}, false);
  EXPECT_EQ(inotify_watch_count() - before, 2);  // doc's folder and the root above it
  touch(doc);
  EXPECT_EQ(changes_within(kSettle), std::multiset<std::string>{doc});
}

TEST_F(TreeWatchCommandTest, BadArgumentsAreRefusedWithTheirOwnText) {
  const struct {
    Json args;
    std::string error;
  } cases[] = {
      {Json::object(), "invalid args `paths` for command `watch_dirs`: missing field `paths`"},
      {Json{{"paths", {"/a"}}}, "invalid args `hideEmpty` for command `watch_dirs`: missing field `hideEmpty`"},
      {Json{{"paths", "/a"}, {"hideEmpty", true}},
       "invalid args `paths` for command `watch_dirs`: invalid type: string \"/a\", expected a sequence"},
      {Json{{"paths", {"/a"}}, {"hideEmpty", "yes"}},
       "invalid args `hideEmpty` for command `watch_dirs`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = dispatcher.call("watch_dirs", c.args);
    ASSERT_FALSE(outcome.ok()) << c.args.dump();
    EXPECT_EQ(outcome.error(), Json(c.error));
  }
}

}  // namespace
}  // namespace lumvar
