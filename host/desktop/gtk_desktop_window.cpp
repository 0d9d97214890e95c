#include "desktop/gtk_desktop_window.h"

#include <gtk/gtk.h>

namespace lumvar {

void GtkDesktopWindow::set_always_on_top(bool on) {
  if (shell_.window) gtk_window_set_keep_above(shell_.window, on ? TRUE : FALSE);
}

bool GtkDesktopWindow::is_fullscreen() const {
  if (!shell_.window) return false;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(shell_.window));
  return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

void GtkDesktopWindow::leave_fullscreen() {
  if (shell_.window) gtk_window_unfullscreen(shell_.window);
}

void GtkDesktopWindow::hide_application() {
  if (!shell_.window) return;
  if (can_come_back()) {
    gtk_widget_hide(GTK_WIDGET(shell_.window));
  } else {
    gtk_window_iconify(shell_.window);
  }
}

bool GtkDesktopWindow::can_come_back() const {
  return shell_.app && g_application_get_dbus_connection(G_APPLICATION(shell_.app)) != nullptr;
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
