#pragma once

#include "desktop/desktop_window.h"
#include "platform/shell_context.h"

namespace lumvar {

inline constexpr const char* kCloseRequestedEvent = "shell:close-requested";
inline constexpr unsigned kCloseGraceMs = 2000;

// The main GTK window as the desktop logic sees it. Borrows the shell.
class GtkDesktopWindow : public DesktopWindow {
 public:
  explicit GtkDesktopWindow(ShellContext& shell) : shell_(shell) {}

  ~GtkDesktopWindow() override;

  void set_always_on_top(bool on) override;
  // Tells the page (kCloseRequestedEvent) and quits when it calls
  // "shell:app.quit" after saving, or after kCloseGraceMs without an answer,
  // so a busy or broken page never keeps the window from closing. A second
  // request while the first waits quits at once.
  void close_application() override;

  bool is_fullscreen() const;
  void toggle_fullscreen();
  void toggle_maximized();
  void minimize();

 private:
  ShellContext& shell_;
  unsigned grace_timer_ = 0;  // GLib source id while a close waits for the page
};

}  // namespace lumvar
