#pragma once

#include <functional>
#include <string_view>

#include "core/json.h"

namespace lumvar {

inline constexpr const char* kEventFileChanged = "lumvar://file-changed";
inline constexpr const char* kEventWatchError = "lumvar://watch-error";
inline constexpr const char* kEventDirChanged = "lumvar://dir-changed";
inline constexpr const char* kEventMenu = "lumvar://menu";
inline constexpr const char* kEventAlwaysOnTop = "lumvar://always-on-top";
inline constexpr const char* kEventOpenFiles = "lumvar://open-files";

// Letters, digits, "-", "/", ":" and "_" only; checked before every emit.
bool is_valid_event_name(std::string_view name);

// Sends named events to the page. Implementations are called on the event-loop
// thread only; other threads go through MainLoop::post first.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Returns false (and sends nothing) when the name is not a valid event name.
  virtual bool emit(std::string_view name, const Json& payload) = 0;
};

// Hands work from another thread to the event-loop thread.
class MainLoop {
 public:
  virtual ~MainLoop() = default;
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace lumvar
