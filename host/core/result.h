#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace lumvar {

// The failure half of a Result, built with fail(); kept as its own type so a
// Result<std::string, std::string> can still tell a value from an error.
template <typename E>
struct Failure {
  E error;
};

template <typename E>
Failure<std::decay_t<E>> fail(E&& error) {
  return Failure<std::decay_t<E>>{std::forward<E>(error)};
}

inline Failure<std::string> fail(const char* error) { return Failure<std::string>{error}; }

// Errors cross every host boundary as values; nothing in the host throws
// across the bridge. A small stand-in for std::expected, which g++ 12 lacks in
// C++20 mode.
template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  template <typename F>
  Result(Failure<F> failure)  // NOLINT(google-explicit-constructor)
      : data_(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(data_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(data_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(data_));
  }
  E& error() & {
    assert(!ok());
    return std::get<1>(data_);
  }
  const E& error() const& {
    assert(!ok());
    return std::get<1>(data_);
  }
  E&& error() && {
    assert(!ok());
    return std::get<1>(std::move(data_));
  }

 private:
  std::variant<T, E> data_;
};

// Result of an operation that yields nothing on success.
struct Done {};

template <typename E = std::string>
using Status = Result<Done, E>;

}  // namespace lumvar
