/*
 * Drives the main GTK window through the borrowed shell; an operation whose window or application
 * is null does nothing. Closing takes two steps: the page is told first, then a GLib timer limits
 * the wait for it. `grace_timer_` is both the handle of that timer and the mark that a close is
 * already pending.
 */
#include "desktop/gtk_desktop_window.h"

#include <gtk/gtk.h>

namespace lumvar {

void GtkDesktopWindow::set_always_on_top(bool on) {
  if (shell_.window) gtk_window_set_keep_above(shell_.window, on ? TRUE : FALSE);
}

bool GtkDesktopWindow::is_fullscreen() const {
  if (!shell_.window) return false;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(shell_.window));
  // A widget that is not realized yet has no GdkWindow, which counts as not fullscreen.
  return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

GtkDesktopWindow::~GtkDesktopWindow() {
  // The timer callback holds a plain `this`, so it must not outlive the object.
  if (grace_timer_ != 0) g_source_remove(grace_timer_);
}

void GtkDesktopWindow::close_application() {
  if (!shell_.app) return;
  // When the event cannot be delivered there is no answer to wait for, so the quit is immediate.
  if (grace_timer_ != 0 || shell_.events == nullptr || !shell_.events->emit(kCloseRequestedEvent, Json(nullptr))) {
    g_application_quit(G_APPLICATION(shell_.app));
    return;
  }
  grace_timer_ = g_timeout_add(
      kCloseGraceMs,
      +[](gpointer data) -> gboolean {
        auto& self = *static_cast<GtkDesktopWindow*>(data);
        // Returning G_SOURCE_REMOVE ends the source, so its id is cleared for the destructor not
        // to remove it again.
        self.grace_timer_ = 0;
        g_application_quit(G_APPLICATION(self.shell_.app));
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkDesktopWindow::toggle_fullscreen() {
  if (!shell_.window) return;
  if (is_fullscreen()) {
    gtk_window_unfullscreen(shell_.window);
  } else {
    gtk_window_fullscreen(shell_.window);
  }
}

void GtkDesktopWindow::toggle_maximized() {
  if (!shell_.window) return;
  if (gtk_window_is_maximized(shell_.window)) {
    gtk_window_unmaximize(shell_.window);
  } else {
    gtk_window_maximize(shell_.window);
  }
}

void GtkDesktopWindow::minimize() {
  if (shell_.window) gtk_window_iconify(shell_.window);
}

}  // namespace lumvar
