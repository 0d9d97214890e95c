#pragma once

#include "core/events.h"

namespace lumvar {

// Queues tasks on the default GLib main context, where GTK runs; safe from
// any thread.
class GlibMainLoop : public MainLoop {
 public:
  void post(std::function<void()> task) override;
};

}  // namespace lumvar
