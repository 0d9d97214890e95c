// Host-side figures of the file watcher, printed against baselines measured
// in the same run:
//  - latency from a completed write to "lumvar://file-changed" being emitted
//    on the event loop, against the 200 ms debounce interval it cannot beat;
//  - CPU time of the watcher thread while 200 files in 20 folders are watched
//    and an unrelated file in one of them is rewritten 100 times a second,
//    against the CPU time the writing itself costs; and when nothing changes.
// Usage: watch_bench [--writes N] [--seconds S]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "core/commands.h"
#include "core/events.h"
#include "testing/pumped_loop.h"
#include "watch/watch_commands.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Sink : public lumvar::EventSink {
 public:
  bool emit(std::string_view name, const lumvar::Json&) override {
    if (name == lumvar::kEventFileChanged) {
      ++changes;
      last = Clock::now();
    }
    return true;
  }
  int changes = 0;
  Clock::time_point last;
};

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

// On-CPU nanoseconds of the thread named `name` (schedstat), or of the
// calling thread when `name` is empty.
double cpu_ms(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string task_name;
    std::getline(comm, task_name);
    const bool self = name.empty() && task.path().filename() == std::to_string(gettid());
    if (!self && (name.empty() || task_name != name)) continue;
    std::ifstream stat(task.path() / "schedstat");
    double nanos = 0;
    stat >> nanos;
    return nanos / 1e6;
  }
  return -1;
}

struct Bench {
  explicit Bench(std::string folder) : base(std::move(folder)) {
    state.roots.with([&](std::vector<std::string>& roots) { roots.push_back(this->base); });
    lumvar::register_watch_commands(dispatcher.commands(), state, sink, loop);
  }
  ~Bench() {
    state.watcher.with([](std::unique_ptr<lumvar::WatchHandle>& w) { w.reset(); });
  }
  void watch(const std::vector<std::string>& paths) const {
    const lumvar::Outcome outcome = dispatcher.call("watch_files", lumvar::Json{{"paths", paths}});
    if (!outcome.ok()) {
      std::fprintf(stderr, "watch_files failed: %s\n", outcome.error().dump().c_str());
      // _Exit, not exit: the watcher thread is running, and exit's static
      // destructors would race it.
      std::_Exit(1);
    }
  }

  std::string base;
  lumvar::AppState state;
  Sink sink;
  lumvar::testing::PumpedLoop loop;
  lumvar::Dispatcher dispatcher;
};

double percentile(std::vector<double> values, double p) {
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(std::lround(p * static_cast<double>(values.size() - 1)));
  return values[index];
}

void measure_latency(Bench& bench, int writes) {
  const std::string doc = bench.base + "/latency.md";
  write_file(doc, "start");
  bench.watch({doc});
  std::vector<double> latencies;
  for (int i = 0; i < writes; ++i) {
    const int before = bench.sink.changes;
    // Timed from the moment the write is complete (the file closed): on
    // ext4 the truncate-and-write itself can take a few milliseconds, and the
    // debounce counts from the last event it causes.
    write_file(doc, "version " + std::to_string(i));
    const Clock::time_point written = Clock::now();
    bench.loop.run_until(written + 3s, [&] { return bench.sink.changes > before; });
    if (bench.sink.changes == before) {
      std::fprintf(stderr, "write %d: no event within 3 s\n", i);
      continue;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(bench.sink.last - written).count());
    // Let the file go quiet so the next write starts a fresh debounce.
    bench.loop.run_until(Clock::now() + 60ms);
  }
  if (latencies.empty()) return;
  const double median = percentile(latencies, 0.5);
  const double p95 = percentile(latencies, 0.95);
  std::printf("latency, completed write -> file-changed on the loop, %zu writes:\n", latencies.size());
  std::printf("  min %.1f ms, median %.1f ms, p95 %.1f ms, max %.1f ms\n", percentile(latencies, 0), median, p95,
              percentile(latencies, 1));
  std::printf("  ratio to the 200 ms debounce interval: median %.3fx, p95 %.3fx\n", median / 200, p95 / 200);
}

void measure_cpu(Bench& bench, int seconds) {
  std::vector<std::string> files;
  for (int folder = 0; folder < 20; ++folder) {
    const std::string dir = bench.base + "/folder" + std::to_string(folder);
    std::filesystem::create_directories(dir);
    for (int file = 0; file < 10; ++file) {
      files.push_back(dir + "/doc" + std::to_string(file) + ".md");
      write_file(files.back(), "# doc");
    }
  }
  bench.watch(files);
  const int changes_before = bench.sink.changes;

  const double idle_start = cpu_ms("lumvar-watch");
  bench.loop.run_until(Clock::now() + std::chrono::seconds(seconds));
  const double idle = cpu_ms("lumvar-watch") - idle_start;

  const std::string unrelated = bench.base + "/folder0/build.log";
  const double watcher_start = cpu_ms("lumvar-watch");
  double writer_ms = 0;
  std::thread writer([&] {
    const double start = cpu_ms("");
    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < seconds * 100; ++i) {
      write_file(unrelated, "line " + std::to_string(i) + "\n");
      std::this_thread::sleep_until(begin + (i + 1) * 10ms);
    }
    writer_ms = cpu_ms("") - start;
  });
  bench.loop.run_until(Clock::now() + std::chrono::seconds(seconds) + 400ms);
  writer.join();
  const double busy = cpu_ms("lumvar-watch") - watcher_start;
  const double wall_ms = seconds * 1000.0 + 400;

  std::printf("watcher thread CPU, 200 files in 20 folders:\n");
  std::printf("  idle %d s: %.3f ms (%.4f%% of one core)\n", seconds, idle, 100 * idle / (seconds * 1000.0));
  std::printf("  unrelated file rewritten 100/s for %d s: %.3f ms (%.4f%% of one core)\n", seconds, busy,
              100 * busy / wall_ms);
  std::printf("  baseline, the writing thread itself: %.3f ms; ratio watcher/writer %.3fx\n", writer_ms,
              writer_ms > 0 ? busy / writer_ms : 0.0);
  std::printf("  file-changed events sent meanwhile: %d (expected 0)\n", bench.sink.changes - changes_before);
}

// A count from the command line; anything but a positive number counts as 1.
int count_argument(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, 1, std::numeric_limits<int>::max()));
}

int run(int argc, char** argv) {
  int writes = 60;
  int seconds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--writes") == 0) writes = count_argument(argv[i + 1]);
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = count_argument(argv[i + 1]);
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "lumvar-watch-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string base = std::filesystem::canonical(pattern).string();
  {
    Bench bench(base);
    measure_latency(bench, writes);
    measure_cpu(bench, seconds);
  }
  std::filesystem::remove_all(base);
  return 0;
}

}  // namespace

// A file system error (no temporary folder, say) ends the run with its own text.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "watch_bench: %s\n", error.what());
    return 1;
  }
}
