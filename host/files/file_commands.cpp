#include "files/file_commands.h"

namespace lumvar {

void register_file_commands(CommandTable& table, AppState& state, AssetScope& assets) {
  (void)table;
  (void)state;
  (void)assets;
}

}  // namespace lumvar
