#pragma once

#include <string>

#include "core/result.h"

namespace lumvar {

// The per-user folder that holds session.json and settings.json, taken from
// the environment each time so tests and the e2e runs can point it elsewhere:
// $LUMVAR_DATA_DIR when set and non-empty, else $XDG_DATA_HOME/<app id>, else
// ~/.local/share/<app id>. Fails with a description when there is no home.
Result<std::string> app_data_directory();

}  // namespace lumvar
