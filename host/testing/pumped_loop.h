#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "core/events.h"

namespace lumvar::testing {

// An event loop run by hand: tasks posted from any thread wait until the
// thread that calls run_until runs them, as they would on the GTK main loop.
class PumpedLoop : public MainLoop {
 public:
  using Clock = std::chrono::steady_clock;

  void post(std::function<void()> task) override;
  // Runs posted tasks on the calling thread until `deadline`, or until `done`
  // holds after a task.
  void run_until(
      Clock::time_point deadline, const std::function<bool()>& done = [] { return false; });

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace lumvar::testing
