/*
 * Queues tasks under a mutex and runs them one by one, in posting order, on the thread inside
 * run_until.
 */
#include "testing/pumped_loop.h"

namespace lumvar::testing {

void PumpedLoop::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  ready_.notify_one();
}

void PumpedLoop::run_until(Clock::time_point deadline, const std::function<bool()>& done) {
  while (!done()) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // Released before the task runs, so a task may itself post without deadlocking.
    lock.unlock();
    task();
  }
}

}  // namespace lumvar::testing
