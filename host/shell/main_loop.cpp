/*
 * Moves each task to the heap, where GLib holds it until it has run once and the destroy callback
 * frees it.
 */
#include "shell/main_loop.h"

#include <glib.h>

#include <memory>

namespace lumvar {

void GlibMainLoop::post(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  // Runs the task before returning if this thread already owns the context.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });  // NOLINT
}

}  // namespace lumvar
