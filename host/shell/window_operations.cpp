#include "shell/window_operations.h"

namespace lumvar {
namespace {

inline constexpr const char* kWindowChangedEvent = "shell:window-changed";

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

}  // namespace

void register_window_operations(ShellContext& shell) {
  shell.dispatcher->shell_operations().add("shell:window.geometry", {}, [&shell](const Args&) -> Outcome {
    return window_geometry(shell.window);
  });
  g_signal_connect(shell.window, "configure-event", G_CALLBACK(on_configure), shell.events);
  g_signal_connect(shell.window, "window-state-event", G_CALLBACK(on_state), shell.events);
}

}  // namespace lumvar
