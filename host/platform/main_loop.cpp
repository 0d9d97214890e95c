#include "platform/main_loop.h"

#include <glib.h>

#include <memory>

namespace lumvar {

void GlibMainLoop::post(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  // Always queued, even from the main thread: a task posted while a command
  // answers must run after that answer, never inside it.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });  // NOLINT
}

}  // namespace lumvar
