#pragma once

#include <string>
#include <vector>

#include "core/events.h"
#include "watch/fs_event.h"
#include "watch/watch_set.h"

namespace lumvar {

// The watcher callback of watch_files: turns each batch into page events,
// one "lumvar://file-changed" per distinct watched file it touches (payload:
// the path as the page asked for it) or one "lumvar://watch-error" with the error
// descriptions joined by "; ". Runs on the watcher's thread and only posts to
// `loop`; the emit itself runs there. Owns its copy of `files`; borrows
// `events` and `loop`, which must outlive every watcher.
BatchCallback deliver_to_page(std::vector<WatchedFile> files, EventSink& events, MainLoop& loop);

}  // namespace lumvar
