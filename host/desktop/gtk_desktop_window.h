#pragma once

#include "desktop/desktop_window.h"
#include "platform/shell_context.h"

namespace lumvar {

// The main GTK window as the desktop logic sees it. Borrows the shell.
class GtkDesktopWindow : public DesktopWindow {
 public:
  explicit GtkDesktopWindow(ShellContext& shell) : shell_(shell) {}

  void set_always_on_top(bool on) override;
  bool is_fullscreen() const override;
  void leave_fullscreen() override;
  // Hides the window when launching Lumvar again can bring it back (the
  // instance is on the session bus); otherwise it minimises, so the user is
  // never left with a process that has no way back to its window.
  void hide_application() override;

  // Whether a hidden window can be shown again by launching Lumvar.
  bool can_come_back() const;
  void toggle_fullscreen();
  void toggle_maximized();
  void minimize();

 private:
  ShellContext& shell_;
};

}  // namespace lumvar
