#pragma once

#include "core/app_state.h"
#include "core/asset_scope.h"
#include "core/commands.h"

namespace lumvar {

// Registers the folder-scope and file-query commands.
void register_file_commands(CommandTable& table, AppState& state, AssetScope& assets);

}  // namespace lumvar
