#include "desktop/desktop.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/app_info.h"
#include "desktop/about.h"
#include "desktop/hand_over.h"
#include "desktop/menu_bar.h"
#include "desktop/menu_events.h"
#include "desktop/menu_layout.h"
#include "desktop/startup_hook.h"

namespace lumvar {
namespace {

void register_menu_commands(DesktopState& desktop) {
  CommandTable& commands = desktop.shell.dispatcher->commands();
  commands.add("set_menu_locale", {{"locale", ArgType::String}}, [&desktop](const Args& args) -> Outcome {
    const bool japanese = is_japanese_locale(args.string("locale"));
    const bool always_on_top = desktop.shell.state->always_on_top.load();
    // Rebuilt after answering, so the page's call never waits on the widgets.
    desktop.shell.loop->post([&desktop, japanese, always_on_top] { rebuild_menu(desktop, japanese, always_on_top); });
    return Json(nullptr);
  });
  commands.add("take_pending_open_paths", {},
               [&desktop](const Args&) -> Outcome { return Json(take_pending_open_paths(*desktop.shell.state)); });
}

// Run from the build folder the icon is not in the theme yet; the copy built
// into the executable stands in.
void set_window_icon(GtkWindow* window) {
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), kApplicationId)) return;
  auto icon = GObjectPtr<GdkPixbuf>::adopt(new_app_icon());
  if (icon) gtk_window_set_icon(window, icon.get());
}

}  // namespace

void register_desktop_commands(DesktopState& desktop) {
  register_menu_commands(desktop);
  register_system_actions(desktop);
}

void run_startup_hook(DesktopState& desktop) {
  ShellContext& shell = desktop.shell;
  const StartupSettings settings = read_startup_settings();
  if (shell.window) {
    set_window_icon(shell.window);
    restore_window(desktop, settings);
  }
  Result<BuiltMenu> menu = build_menu_impl(desktop, settings.japanese_menu, shell.state->always_on_top.load());
  Status<> installed = menu ? install_menu(desktop, menu.value()) : Status<>(fail(menu.error()));
  if (!installed) {
    std::fprintf(stderr, "[lumvar] start-up failed: cannot install the menu bar: %s\n", installed.error().c_str());
    g_application_quit(G_APPLICATION(shell.app));
  }
}

void hand_over_files(ShellContext& shell, GFile** files, int count) {
  std::vector<std::string> uris;
  for (int i = 0; i < count; ++i) {
    GCharPtr uri(g_file_get_uri(files[i]));
    if (uri) uris.emplace_back(uri.get());
  }
  if (shell.state && shell.events) queue_handed_over(*shell.state, *shell.events, uris);
}

bool handle_close_request(DesktopState& desktop) {
  // The window stays until the page has saved the session; the quit that
  // follows ends it.
  close_main_window_impl(&desktop.window);
  return true;
}

}  // namespace lumvar
