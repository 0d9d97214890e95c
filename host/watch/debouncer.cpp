/*
 * Holds file events per path until the path falls silent or has waited too long. What `add` and
 * `add_error` queue stays until `take_due` removes it, and `next_examination` tells when that call
 * is next worthwhile. Each `take_due` also restarts the tick that spaces examinations.
 */
#include "watch/debouncer.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace lumvar {

void Debouncer::add(FsEvent event, Clock::time_point now) {
  assert(!event.paths.empty());
  const std::string key = event.paths.back();
  auto [it, inserted] = pending_.try_emplace(key, Pending{now, now, {}});
  Pending& pending = it->second;
  pending.last = std::max(pending.last, now);
  // A repeat moves to the end of the list, while `first` stays as it was, so merging never extends
  // the longest hold.
  std::erase(pending.events, event);
  pending.events.push_back(std::move(event));
}

void Debouncer::add_error(std::string description) { errors_.push_back(std::move(description)); }

Debouncer::Clock::time_point Debouncer::due(const Pending& pending) const {
  // With the default times, writes at 0 and 150 ms give min(350, 250), so the path is due at 250
  // ms.
  return std::min(pending.last + times_.quiet, pending.first + times_.longest);
}

std::optional<Debouncer::Clock::time_point> Debouncer::next_examination() const {
  if (pending_.empty() && errors_.empty()) return std::nullopt;
  auto earliest = Clock::time_point::max();
  for (const auto& [path, pending] : pending_) earliest = std::min(earliest, due(pending));
  // Errors carry no debounce; they go out at the next examination.
  if (!errors_.empty()) earliest = Clock::time_point::min();
  // The tick holds back errors too: after an examination at 100 ms, a new error waits until 150
  // ms.
  if (last_examined_) earliest = std::max(earliest, *last_examined_ + times_.tick);
  return earliest;
}

std::vector<WatchBatch> Debouncer::take_due(Clock::time_point now) {
  last_examined_ = now;
  std::vector<WatchBatch> batches;
  WatchBatch events;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (due(it->second) > now) {
      ++it;
      continue;
    }
    for (FsEvent& event : it->second.events) events.events.push_back(std::move(event));
    it = pending_.erase(it);
  }
  if (!events.events.empty()) batches.push_back(std::move(events));
  if (!errors_.empty()) batches.push_back(WatchBatch{{}, std::exchange(errors_, {})});
  return batches;
}

}  // namespace lumvar
