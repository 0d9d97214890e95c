#pragma once

namespace lumvar {

// What the desktop logic asks of the main window. The GTK window implements
// it; the logic never sees GTK, so it runs in tests without a display.
class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;
  virtual void set_always_on_top(bool on) = 0;
  // Closing the window ends the application, as closing the last window of
  // any GNOME app does; the page gets its chance to save the session first.
  virtual void close_application() = 0;
};

}  // namespace lumvar
