#pragma once

#include "desktop/desktop_state.h"
#include "desktop/startup_settings.h"

namespace lumvar {

// Puts the window back the way the settings say: always-on-top, size, then
// position, shown, moved onto the primary monitor if it would be out of
// reach, and focused. Window operations the desktop refuses are ignored.
void restore_window(DesktopState& desktop, const StartupSettings& settings);

}  // namespace lumvar
