#pragma once

#include "core/events.h"

namespace lumvar {

// Posts tasks to the default GLib main context, where GTK runs.
class GlibMainLoop : public MainLoop {
 public:
  void post(std::function<void()> task) override;
};

}  // namespace lumvar
