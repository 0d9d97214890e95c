#include "watch/watcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "core/os_error.h"

namespace lumvar {
namespace {

using Clock = Debouncer::Clock;

constexpr std::size_t kMaxDrain = 1 << 20;
constexpr auto kRetryPause = std::chrono::milliseconds(50);

std::string describe_init_failure(int error) {
  if (error == EMFILE) {
    return "the limit on open files or inotify instances was reached (fs.inotify.max_user_instances): " +
           os_error_text(error);
  }
  return "cannot create an inotify instance: " + os_error_text(error);
}

// The ppoll timeout until `deadline`; none (block) without a deadline.
std::optional<timespec> timeout_until(std::optional<Clock::time_point> deadline) {
  if (!deadline) return std::nullopt;
  const auto left = std::max(Clock::duration::zero(), *deadline - Clock::now());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
  return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanos.count())};
}

}  // namespace

Watcher::Watcher(Key /*key*/, Fd inotify, Fd wake, DebounceTimes times, BatchCallback callback, EventShaper shape)
    : inotify_(std::move(inotify)),
      wake_(std::move(wake)),
      registry_(inotify_.get(), translator_),
      debouncer_(times),
      callback_(std::move(callback)),
      shape_(std::move(shape)) {}

Result<std::unique_ptr<Watcher>> Watcher::start(const std::vector<WatchedFolder>& folders, DebounceTimes times,
                                                BatchCallback callback, WatcherTuning tuning) {
  Fd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (inotify.get() < 0) return fail(describe_init_failure(errno));
  Fd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (wake.get() < 0) return fail(describe_init_failure(errno));
  auto watcher = std::make_unique<Watcher>(Key{}, std::move(inotify), std::move(wake), times, std::move(callback),
                                           std::move(tuning.shape));
  // Returning drops the watcher, and closing its descriptor removes the
  // folders registered so far.
  if (Status<> added = watcher->registry_.start(folders, tuning.skip_unwatchable); !added) {
    return fail(std::move(added).error());
  }
  try {
    watcher->thread_ = std::thread([raw = watcher.get()] { raw->run(); });
    // Named here rather than inside run(), so it carries its name from the
    // moment start() returns (profilers and the tests look for it).
    pthread_setname_np(watcher->thread_.native_handle(), "lumvar-watch");
  } catch (const std::system_error& error) {
    return fail("cannot start the watcher thread: " + std::string(error.what()));
  }
  return watcher;
}

Watcher::~Watcher() {
  if (thread_.joinable()) {
    // The flag is what the thread checks on every turn, so it stops even when
    // waiting itself keeps failing; the wake-up only cuts a wait short.
    stopping_.store(true);
    const std::uint64_t one = 1;
    // A failed write only leaves the thread to see the flag at its next turn.
    const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    static_cast<void>(written);
    thread_.join();
  }
}

void Watcher::run() {
  bool reading = true;
  bool wait_failed = false;
  while (!stopping_.load()) {
    const std::optional<Clock::time_point> deadline = debouncer_.next_examination();
    const std::optional<timespec> timeout = timeout_until(deadline);
    pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {inotify_.get(), static_cast<short>(reading ? POLLIN : 0), 0}};
    const int ready = ::ppoll(fds, 2, timeout ? &*timeout : nullptr, nullptr);
    if (ready < 0 && errno != EINTR) {
      // Report once, then keep trying a tick apart: the cause (a lowered
      // descriptor limit, say) may pass, and stopping would end all watching.
      if (!wait_failed) callback_(WatchBatch{{}, {"cannot wait for file events: " + os_error_text(errno)}});
      wait_failed = true;
      std::this_thread::sleep_for(kRetryPause);
      continue;
    }
    wait_failed = false;
    if (ready > 0 && (fds[0].revents & POLLIN)) return;
    const Clock::time_point now = Clock::now();
    if (ready > 0 && reading && fds[1].revents != 0) reading = drain(now);
    const std::optional<Clock::time_point> due = debouncer_.next_examination();
    if (!due || *due > now) continue;
    for (const WatchBatch& batch : debouncer_.take_due(now)) callback_(batch);
  }
}

bool Watcher::drain(Clock::time_point now) {
  alignas(inotify_event) char buffer[65536];
  std::string records;
  bool healthy = true;
  for (;;) {
    const ssize_t got = ::read(inotify_.get(), buffer, sizeof buffer);
    if (got > 0) {
      records.append(buffer, static_cast<std::size_t>(got));
      // Under a flood, hand over what we have and come back for the rest.
      if (records.size() >= kMaxDrain) break;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) {
      debouncer_.add_error("cannot read file events: " + os_error_text(errno));
      healthy = false;
    }
    break;
  }
  WatchBatch out;
  translator_.translate(records, out);
  take_events(std::move(out.events), now);
  for (std::string& error : out.errors) debouncer_.add_error(std::move(error));
  return healthy;
}

void Watcher::take_events(std::vector<FsEvent> events, Clock::time_point now) {
  const std::vector<std::string>& watched = registry_.watched();
  const auto in_watched_folder = [&](const std::string& path) {
    const std::string folder = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
    return std::ranges::find(watched, folder) != watched.end();
  };
  bool follow = false;
  bool overflowed = false;
  for (FsEvent& event : events) {
    if (event.kind == FsEventKind::QueueOverflow) {
      overflowed = true;
      continue;
    }
    follow = follow ||
             std::ranges::any_of(event.paths, [&](const std::string& path) { return registry_.is_followed(path); });
    // Entries of the folders above the watched ones matter only for following.
    const bool wanted = is_folder_event(event.kind) || std::ranges::any_of(event.paths, in_watched_folder);
    if (wanted) queue(std::move(event), now);
  }
  if (follow || overflowed) {
    FolderRegistry::Resync resync = registry_.resync();
    for (std::string& folder : resync.gone) queue({FsEventKind::FolderGone, {std::move(folder)}}, now);
    for (std::string& folder : resync.returned) queue({FsEventKind::FolderReturned, {std::move(folder)}}, now);
    for (std::string& error : resync.errors) debouncer_.add_error(std::move(error));
  }
  // What the kernel dropped is unknown, so every watched file may have
  // changed: the page reads what it shows again and checks what is missing.
  if (overflowed) {
    for (const std::string& folder : watched) queue({FsEventKind::FolderRescan, {folder}}, now);
  }
}

void Watcher::queue(FsEvent event, Clock::time_point now) {
  if (!shape_) {
    debouncer_.add(std::move(event), now);
    return;
  }
  if (std::optional<FsEvent> shaped = shape_(std::move(event))) debouncer_.add(std::move(*shaped), now);
}

}  // namespace lumvar
