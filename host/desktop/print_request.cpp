/*
 * Keeps at most one pending print request, as a time stamp in the shared state that is set by one
 * function and used up by the other.
 */
#include "desktop/print_request.h"

#include <optional>

namespace lumvar {

using Clock = std::chrono::steady_clock;

void record_print_request(AppState& state, Clock::time_point now) {
  state.print_requested_at.with([&](std::optional<Clock::time_point>& at) { at = now; });
}

bool take_fresh_print_request(AppState& state, Clock::time_point now) {
  const std::optional<Clock::time_point> taken = state.print_requested_at.with(
      [](std::optional<Clock::time_point>& at) { return std::exchange(at, std::nullopt); });
  if (!taken) return false;
  // The cast drops the fraction, so a request 29.9 seconds old counts as 29 and passes, while one
  // of 30.0 seconds fails.
  return std::chrono::duration_cast<std::chrono::seconds>(now - *taken).count() <= 29;
}

}  // namespace lumvar
