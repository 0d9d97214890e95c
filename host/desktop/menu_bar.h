#pragma once

#include "core/result.h"
#include "desktop/desktop_state.h"

namespace lumvar {

// A menu bar that is built but not yet shown: the bar and the keys of its items.
struct BuiltMenu {
  GObjectPtr<GtkWidget> bar;
  GObjectPtr<GtkAccelGroup> accelerators;
};

// Builds the whole menu bar in one language with the Always on Top mark set;
// fails on the first item that cannot be built. Does not install it.
Result<BuiltMenu> build_menu_impl(DesktopState& desktop, bool japanese, bool always_on_top);

// Puts the bar above the web view and its keys on the window, replacing the
// bar that was there.
Status<> install_menu(DesktopState& desktop, const BuiltMenu& menu);

// Rebuilds and reinstalls the menu; failures leave the old menu and are
// reported on standard error.
void rebuild_menu(DesktopState& desktop, bool japanese, bool always_on_top);

}  // namespace lumvar
