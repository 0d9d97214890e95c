#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "watch/fs_event.h"

namespace lumvar {

struct DebounceTimes {
  // A path's events are held until the path has been quiet this long, so a
  // burst of writes reaches the page as one change.
  std::chrono::milliseconds quiet{200};
  // Pending events are examined at most this often.
  std::chrono::milliseconds tick{50};
  // ...but never held longer than this, so a file that is written without
  // pause (a log, a generator streaming its output) is followed live, about
  // four times a second, while a burst shorter than this is still one change.
  std::chrono::milliseconds longest{250};
};

// Queues raw events per path with their arrival time and hands out the ones
// that are due. Pure bookkeeping: the caller supplies the clock, which keeps
// this testable without sleeping.
class Debouncer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Debouncer(DebounceTimes times) : times_(times) {}

  // Queues `event` under its last path; an earlier equal event of that path
  // (same kind, same paths) is merged into this one.
  void add(FsEvent event, Clock::time_point now);
  void add_error(std::string description);

  // When take_due should next run, or none while nothing is queued.
  std::optional<Clock::time_point> next_examination() const;

  // The batches due at `now`: events of every path that is due, then the
  // errors, each as a batch of its own; empty when nothing is due.
  std::vector<WatchBatch> take_due(Clock::time_point now);

 private:
  struct Pending {
    Clock::time_point first;
    Clock::time_point last;
    std::vector<FsEvent> events;  // oldest first
  };
  Clock::time_point due(const Pending& pending) const;

  DebounceTimes times_;
  std::map<std::string, Pending> pending_;
  std::vector<std::string> errors_;
  std::optional<Clock::time_point> last_examined_;
};

}  // namespace lumvar
