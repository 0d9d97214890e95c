#pragma once

#include <mutex>
#include <utility>

namespace lumvar {

// A value that is only reachable while its own mutex is held. Callers pass a
// function that runs under the lock, which keeps lock scopes short and makes it
// hard to hold two of them at once by accident.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  template <typename F>
  auto with(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(value_);
  }

  template <typename F>
  auto with(F&& f) const {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace lumvar
