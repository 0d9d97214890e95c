#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_info.h"
#include "core/run.h"
#include "core/text_handoff.h"
#include "desktop/desktop.h"
#include "files/file_commands.h"
#include "platform/gobject_ptr.h"
#include "platform/main_loop.h"
#include "platform/startup_marks.h"
#include "shell/asset_scheme.h"
#include "shell/command_line.h"
#include "shell/drop_target.h"
#include "shell/main_window.h"
#include "shell/page_bridge.h"
#include "shell/shell_operations.h"
#include "shell/startup_paint_mark.h"
#include "shell/ui_scheme.h"
#include "shell/webkit_ptr.h"
#include "shell/window_operations.h"
#include "store/store_commands.h"
#include "watch/watch_commands.h"

namespace lumvar {
namespace {

// Everything the running application owns. Created in run() and alive until
// the event loop ends; GTK callbacks borrow it.
struct App {
  AppState state;
  AssetScope assets;
  TextHandoff texts;  // before the context and the bridge, which borrow it
  Dispatcher dispatcher;
  GlibMainLoop loop;
  ShellContext shell;
  DesktopState desktop{shell};  // menu bar, window actions, editor choices; borrows the shell
  // Let go in the reverse order: the bridge, then the application, then the
  // web context, before anything the window borrowed.
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<GtkApplication> application;
  std::unique_ptr<PageBridge> bridge;
};

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<App*>(data)->shell.view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const ApplicationInfoPtr info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), kProductName);
  webkit_application_info_set_version(info.get(), 1, 0, 0);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

void register_commands(App& app) {
  CommandTable& commands = app.dispatcher.commands();
  register_file_commands(commands, app.state, app.assets);
  register_watch_commands(commands, app.state, *app.bridge, app.loop);
  register_store_commands(commands);
  register_desktop_commands(app.desktop);
  register_shell_operations(app.shell);
  register_window_operations(app.shell);
  install_drop_target(app.shell);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED) mark_startup("started");
  if (event == WEBKIT_LOAD_COMMITTED) mark_startup("committed");
}

// The window is built once, on the first activate or open.
void ensure_window(App& app) {
  if (app.shell.window) return;
  mark_startup("activate");
  create_main_window(app.shell, app.desktop, app.context.get());
  g_signal_connect(app.shell.view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  app.bridge = std::make_unique<PageBridge>(app.dispatcher, app.shell.view, app.texts);
  app.shell.events = app.bridge.get();
  install_startup_paint_mark(app.shell.view);
  // The web process starts with the load, so the load goes first and the rest
  // of the window is built while it starts; the page's first call can only
  // arrive once this returns to the loop, when every command is in place.
  webkit_web_view_load_uri(app.shell.view, kUiPageUri);
  mark_startup("load");
  register_commands(app);
  run_startup_hook(app.desktop);
  mark_startup("window");
}

void on_activate(GApplication*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  const bool first = app.shell.window == nullptr;
  ensure_window(app);
  if (!first) gtk_window_present(app.shell.window);
}

void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  const bool first = app.shell.window == nullptr;
  ensure_window(app);
  hand_over_files(app.shell, files, count);
  if (!first) gtk_window_present(app.shell.window);
}

}  // namespace

int run(const CommandLine& line, const char* program) {
  mark_startup("main");
  if (!connect_display()) return 1;
  mark_startup("display");
  report_unusable_paths(line.paths);
  const bool automation = line.automation;

  App app;
  app.shell.automation = automation;
  app.shell.state = &app.state;
  app.shell.assets = &app.assets;
  app.shell.dispatcher = &app.dispatcher;
  app.shell.loop = &app.loop;

  g_set_application_name(kProductName);
  // A WebDriver-controlled instance is non-unique so tests never hand paths to,
  // or take them from, a Lumvar the user has open; LUMVAR_AUTOMATION_UNIQUE=1
  // keeps it unique for tests of the hand-over, run on a private session bus.
  const bool unique = !automation || g_strcmp0(g_getenv("LUMVAR_AUTOMATION_UNIQUE"), "1") == 0;
  const auto flags =
      static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | (unique ? 0 : G_APPLICATION_NON_UNIQUE));
  app.application = GObjectPtr<GtkApplication>::adopt(gtk_application_new(kApplicationId, flags));
  GtkApplication* application = app.application.get();
  app.shell.app = application;

  app.context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  WebKitWebContext* context = app.context.get();
  register_ui_scheme(context, app.texts);
  register_asset_scheme(context, app.assets);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }

  mark_startup("context");
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &app);
  g_signal_connect(application, "open", G_CALLBACK(on_open), &app);
  // GApplication still makes the paths GFiles and, when a Lumvar is already
  // running, hands them to it; by now nothing in them looks like an option.
  std::vector<std::string> args = application_arguments(program, line.paths);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status = g_application_run(G_APPLICATION(application), static_cast<int>(args.size()), argv.data());
  // The watcher's thread posts through the loop to the bridge, so it stops
  // before either goes away.
  app.state.watcher.with([](std::unique_ptr<WatchHandle>& watcher) { watcher.reset(); });
  app.state.tree_watcher.with([](std::unique_ptr<WatchHandle>& watcher) { watcher.reset(); });
  app.bridge.reset();
  return status;
}

}  // namespace lumvar
