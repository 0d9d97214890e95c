#include "desktop/desktop.h"

#include <string>

#include "core/events.h"
#include "shell/gobject_ptr.h"

namespace lumvar {

void register_desktop_commands(ShellContext& shell) {
  shell.dispatcher->commands().add("take_pending_open_paths", {}, [&shell](const Args&) -> Outcome {
    std::vector<std::string> taken;
    shell.state->pending_open_paths.with([&](std::vector<std::string>& pending) { taken.swap(pending); });
    return Json(taken);
  });
}

void run_startup_hook(ShellContext& shell) {
  gtk_widget_show_all(GTK_WIDGET(shell.window));
  gtk_window_present(shell.window);
}

void hand_over_files(ShellContext& shell, GFile** files, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    GCharPtr path(g_file_get_path(files[i]));
    if (path) paths.emplace_back(path.get());
  }
  if (paths.empty()) return;
  shell.state->pending_open_paths.with([&](std::vector<std::string>& pending) {
    pending.insert(pending.end(), paths.begin(), paths.end());
  });
  shell.events->emit(kEventOpenFiles, Json(nullptr));
}

bool handle_close_request(ShellContext& shell) {
  // Hidden only while a relaunch can bring the window back through the bus;
  // otherwise closing quits so no invisible process is left behind.
  if (g_application_get_dbus_connection(G_APPLICATION(shell.app)) == nullptr) return false;
  gtk_widget_hide(GTK_WIDGET(shell.window));
  return true;
}

}  // namespace lumvar
