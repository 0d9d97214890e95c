#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/events.h"

namespace lumvar {

// The local path a URI names, as text: only "file" URIs with no host or the
// host "localhost"; the path is percent-decoded into bytes and invalid UTF-8
// becomes U+FFFD. Anything else (another host, another scheme, no path)
// names no local file.
std::optional<std::string> local_path_from_uri(std::string_view uri);

// Queues the local paths among `uris`, in order, and tells the page once that
// something is waiting. Nothing local: nothing queued, no event. Returns the
// number of paths queued.
std::size_t queue_handed_over(AppState& state, EventSink& events, const std::vector<std::string>& uris);

// Everything queued, in arrival order, leaving the queue empty.
std::vector<std::string> take_pending_open_paths(AppState& state);

}  // namespace lumvar
