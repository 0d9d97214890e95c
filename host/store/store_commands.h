#pragma once

#include "core/commands.h"

namespace lumvar {

// Registers load_session, save_session, load_settings and save_settings.
void register_store_commands(CommandTable& table);

}  // namespace lumvar
