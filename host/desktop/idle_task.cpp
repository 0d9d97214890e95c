/*
 * Wraps a task in a one-shot GLib source on the default main context.
 */
#include "desktop/idle_task.h"

#include <glib.h>

#include <memory>

namespace lumvar {

void run_after_current_event(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  // GLib owns the heap copy from here on; the destroy notify deletes it after the callback's
  // single run.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });  // NOLINT
}

}  // namespace lumvar
