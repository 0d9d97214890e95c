#pragma once

#include <gtk/gtk.h>

#include "desktop/gtk_desktop_window.h"
#include "desktop/system_actions.h"
#include "platform/gobject_ptr.h"
#include "platform/shell_context.h"

namespace lumvar {

// What the desktop integration keeps for the life of the application. Owned
// by the running application beside the shell context it borrows.
struct DesktopState {
  explicit DesktopState(ShellContext& context) : shell(context), window(context) {}

  ShellContext& shell;
  GtkDesktopWindow window;
  EditorChoices editor = default_editor_choices();
  GObjectPtr<GtkAccelGroup> accelerators;  // the installed menu bar's keys, attached to the window
};

}  // namespace lumvar
