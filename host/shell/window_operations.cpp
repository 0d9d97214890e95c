#include "shell/window_operations.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace lumvar {
namespace {

inline constexpr const char* kWindowChangedEvent = "shell:window-changed";
inline constexpr const char* kMouseButtonEvent = "shell:mouse-button";

Json window_geometry(GtkWindow* window) {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  const GdkWindowState state = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState{};
  Json out = Json::object();
  out["x"] = x * scale;
  out["y"] = y * scale;
  out["width"] = width * scale;
  out["height"] = height * scale;
  out["maximized"] = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  out["fullscreen"] = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  out["scaleFactor"] = scale;
  return out;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<EventSink*>(data)->emit(kWindowChangedEvent, Json(nullptr));
  return FALSE;  // let GTK handle the resize as usual
}

gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
  static_cast<EventSink*>(data)->emit(kWindowChangedEvent, Json(nullptr));
  return FALSE;
}

// WebKitGTK hands the mouse's side buttons (X buttons 8 and 9) to the page as
// left-button presses, so the page cannot tell back from forward and would
// take them for clicks. The shell keeps both press and release from WebKit
// and names the released button with the page's numbers: 3 back, 4 forward.
int page_side_button(guint button) {
  if (button == 8) return 3;
  if (button == 9) return 4;
  return -1;
}

gboolean on_side_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  const int button = page_side_button(event->button);
  if (button < 0) return FALSE;
  if (event->type == GDK_BUTTON_RELEASE) {
    Json payload = Json::object();
    payload["button"] = button;
    static_cast<EventSink*>(data)->emit(kMouseButtonEvent, payload);
  }
  return TRUE;
}

}  // namespace

void register_window_operations(ShellContext& shell) {
  shell.dispatcher->shell_operations().add("shell:window.geometry", {},
                                           [&shell](const Args&) -> Outcome { return window_geometry(shell.window); });
  g_signal_connect(shell.window, "configure-event", G_CALLBACK(on_configure), shell.events);
  g_signal_connect(shell.window, "window-state-event", G_CALLBACK(on_state), shell.events);
  g_signal_connect(shell.view, "button-press-event", G_CALLBACK(on_side_button), shell.events);
  g_signal_connect(shell.view, "button-release-event", G_CALLBACK(on_side_button), shell.events);
}

}  // namespace lumvar
