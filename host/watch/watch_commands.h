#pragma once

#include "core/app_state.h"
#include "core/commands.h"
#include "core/events.h"

namespace lumvar {

// Registers watch_files (the open documents) and watch_dirs (the folders the
// tree shows open). Batches arrive on the watcher's thread and are posted
// to `loop` before anything reaches `events`.
void register_watch_commands(CommandTable& table, AppState& state, EventSink& events, MainLoop& loop);

}  // namespace lumvar
