#pragma once

namespace lumvar {

// What the desktop logic asks of the main window. The GTK window implements
// it; the logic never sees GTK, so it runs in tests without a display.
class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;
  virtual void set_always_on_top(bool on) = 0;
  virtual bool is_fullscreen() const = 0;
  virtual void leave_fullscreen() = 0;
  // Takes the window off the screen the way the desktop's Hide does, while
  // the process and all its state stay.
  virtual void hide_application() = 0;
};

}  // namespace lumvar
