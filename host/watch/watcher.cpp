#include "watch/watcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "core/os_error.h"

namespace lumvar {
namespace {

using Clock = Debouncer::Clock;

constexpr std::size_t kMaxDrain = 1 << 20;
constexpr auto kRetryPause = std::chrono::milliseconds(50);

// Everything that can happen to an entry of the folder or to the folder
// itself. IN_ONLYDIR makes a folder replaced by a file fail registration
// instead of silently watching the file.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string describe_add_failure(const std::string& folder, int error) {
  if (error == ENOSPC) {
    return "the system limit on watched folders was reached (raise fs.inotify.max_user_watches): " +
           os_error_text(error);
  }
  return "cannot watch " + folder + ": " + os_error_text(error);
}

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

Watcher::Watcher(Key /*key*/, Fd inotify, Fd wake, DebounceTimes times, BatchCallback callback)
    : inotify_(std::move(inotify)), wake_(std::move(wake)), debouncer_(times), callback_(std::move(callback)) {}

Result<std::unique_ptr<Watcher>> Watcher::start(const std::vector<std::string>& folders, DebounceTimes times,
                                                BatchCallback callback) {
  Fd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (inotify.get() < 0) return fail(describe_init_failure(errno));
  Fd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (wake.get() < 0) return fail(describe_init_failure(errno));
  auto watcher = std::make_unique<Watcher>(Key{}, std::move(inotify), std::move(wake), times, std::move(callback));
  for (const std::string& folder : folders) {
    // Returning drops the watcher, and closing its descriptor removes the
    // folders registered so far.
    if (Status<> added = watcher->add_folder(folder); !added) return fail(std::move(added).error());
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

Status<> Watcher::add_folder(const std::string& folder) {
  const int descriptor = ::inotify_add_watch(inotify_.get(), folder.c_str(), kWatchMask);
  if (descriptor < 0) return fail(describe_add_failure(folder, errno));
  translator_.watch(descriptor, folder);
  return Done{};
}

Watcher::~Watcher() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
    thread_.join();
  }
}

void Watcher::run() {
  bool reading = true;
  bool wait_failed = false;
  for (;;) {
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
  for (FsEvent& event : out.events) debouncer_.add(std::move(event), now);
  for (std::string& error : out.errors) debouncer_.add_error(std::move(error));
  return healthy;
}

}  // namespace lumvar
