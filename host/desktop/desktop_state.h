#pragma once

#include "desktop/gtk_desktop_window.h"
#include "desktop/system_actions.h"
#include "shell/gobject_ptr.h"
#include "shell/shell_context.h"

namespace lumvar {

// What the desktop integration keeps for the life of the application. Owned
// by the GtkApplication (freed when it is finalised); the shell is borrowed.
struct DesktopState {
  explicit DesktopState(ShellContext& context) : shell(context), window(context) {}

  ShellContext& shell;
  GtkDesktopWindow window;
  EditorChoices editor = default_editor_choices();
  GObjectPtr<GtkAccelGroup> accelerators;  // the installed menu bar's keys, attached to the window
};

// The application's desktop state, created on first use.
DesktopState& desktop_state(ShellContext& shell);

}  // namespace lumvar
