#include "watch/watch_commands.h"

namespace lumvar {

void register_watch_commands(CommandTable& table, AppState& state, EventSink& events, MainLoop& loop) {
  (void)table;
  (void)state;
  (void)events;
  (void)loop;
}

}  // namespace lumvar
