/*
 * Carries out the page's requests that need the desktop: opening an editor, revealing a file,
 * copying, printing and hiding the window. Commands that take a path resolve it with
 * ensure_in_roots first and use only the canonical result from then on. Opening and revealing then
 * try several ways in turn until one works. GLib failures inside the helpers become a bool or a
 * Status, and the outer functions turn those into the Outcome the page receives.
 */
#include "desktop/system_actions.h"

#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <climits>
#include <cstdio>

#include "desktop/desktop_state.h"
#include "desktop/editor_launchers.h"
#include "desktop/menu_events.h"
#include "desktop/print_request.h"
#include "files/roots.h"
#include "files/text_form.h"

namespace lumvar {
namespace {

// A file manager that is D-Bus activated may take a moment to start; past
// this the folder is opened instead.
constexpr int kRevealTimeoutMs = 5000;

// Takes ownership of the error and frees it on return, so the caller must not touch the pointer
// afterwards. Null is allowed.
std::string message_of(GError* error) {
  GErrorPtr owned(error);
  return owned ? owned->message : "unknown error";
}

// Starts a program with an argument vector (never through a shell) and does
// not wait for it. The child inherits standard input, output and error.
Status<> start_detached(const std::vector<std::string>& argv) {
  // The pointers borrow from argv's strings, which must stay unchanged until the spawn call
  // returns. GLib finds the end of the list by the closing null.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  GError* error = nullptr;
  // PATH is not searched, so the first argument must be a path to the program. GLib reaps the
  // child itself because no flag asks it to leave that to the caller.
  if (!g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_CHILD_INHERITS_STDIN, nullptr, nullptr, nullptr, &error)) {
    return fail(message_of(error));
  }
  return Done{};
}

// A null app counts as not launched, so callers can pass on the result of a lookup that found
// nothing.
bool launch_with_file(GAppInfo* app, const std::string& path) {
  if (!app) return false;
  GObjectPtr<GFile> file = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
  // A one-element list on the stack is enough: the launch only reads it, and the file reference
  // stays with the local owner.
  GList files{file.get(), nullptr, nullptr};
  GError* error = nullptr;
  const bool launched = g_app_info_launch(app, &files, nullptr, &error) != FALSE;
  GErrorPtr owned(error);
  return launched;
}

// The lookup gives null when the desktop entry is not installed. The G_APP_INFO cast lets null
// through, and launch_with_file answers false for it.
bool open_in_desktop_app(const std::string& desktop_id, const std::string& path) {
  auto app = GObjectPtr<GDesktopAppInfo>::adopt(g_desktop_app_info_new(desktop_id.c_str()));
  return launch_with_file(G_APP_INFO(app.get()), path);
}

// FALSE means that handlers able to take only local paths, not URIs, are accepted too.
bool open_in_default_app(const std::string& mime_type, const std::string& path) {
  auto app = GObjectPtr<GAppInfo>::adopt(g_app_info_get_default_for_type(mime_type.c_str(), FALSE));
  return launch_with_file(app.get(), path);
}

// Null when the path cannot be turned into a URI, as with a relative path; callers must test for
// it.
GCharPtr uri_of(const std::string& path) { return GCharPtr(g_filename_to_uri(path.c_str(), nullptr, nullptr)); }

bool show_items(GDBusConnection* bus, const std::string& path) {
  GCharPtr uri = uri_of(path);
  // Both are tested before the builder is set up, so this early return has nothing to clear.
  if (!bus || !uri) return false;
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri.get());
  GError* error = nullptr;
  // Blocks the caller until the reply, an error or the timeout. The "as" in the format consumes
  // the builder, so it needs no clearing afterwards. A null reply means failure and makes
  // show_in_file_manager fall back to the parent folder.
  const GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kRevealTimeoutMs, nullptr, &error));
  GErrorPtr owned(error);
  return reply != nullptr;
}

// For /home/a/b.md this opens /home/a, without the item being selected.
bool open_parent_folder(const std::string& path) {
  GCharPtr parent(g_path_get_dirname(path.c_str()));
  GCharPtr uri = uri_of(parent.get());
  if (!uri) return false;
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(uri.get(), nullptr, &error) != FALSE;
  GErrorPtr owned(error);
  return opened;
}

Outcome answer(const Status<>& status) {
  if (!status) return reject_text(status.error());
  return Json(nullptr);
}

// The dialog is modal and runs its own loop, so it is opened after the
// command has answered rather than inside the page's call.
void open_print_dialog(ShellContext& shell) {
  // The posted lambda holds its own reference to the operation, which keeps it alive after this
  // function returns and until the dialog has run.
  auto operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(shell.view));
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK can cast. By
  // the time printing fails the command has already answered, so the error only goes to standard
  // error.
  g_signal_connect(operation.get(), "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                     std::fprintf(stderr, "[lumvar] printing failed: %s\n", error ? error->message : "unknown error");
                   }),
                   nullptr);
  GtkWindow* parent = shell.window;
  shell.loop->post([operation, parent] { webkit_print_operation_run_dialog(operation.get(), parent); });
}

Outcome print_webview(ShellContext& shell) {
  // The request is used up before the window is checked, so a call that fails below still needs a
  // new menu choice. A call without a fresh request gets the same null answer as a successful one.
  if (!take_fresh_print_request(*shell.state, std::chrono::steady_clock::now())) return Json(nullptr);
  if (!shell.window || !shell.view) return reject_text("Main window not found");
  open_print_dialog(shell);
  return Json(nullptr);
}

}  // namespace

EditorChoices default_editor_choices() { return {default_editor_launchers(), "code.desktop", "text/plain"}; }

Outcome open_in_editor(const AppState& state, const EditorChoices& editor, const std::string& path) {
  Result<std::string, std::string> canonical = ensure_in_roots(state, path);
  if (!canonical) return reject_text(canonical.error());
  // The first launcher that exists settles the matter: if it fails to start, the error is reported
  // and the desktop entry and default application are not tried.
  if (const auto launcher = first_existing_launcher(editor.launchers)) {
    // The path is an argument of its own, so spaces and quotes in it need no escaping.
    Status<> started = start_detached({*launcher, canonical.value()});
    if (!started) return reject_text("Failed to launch editor: " + started.error());
    return Json(nullptr);
  }
  if (open_in_desktop_app(editor.desktop_id, canonical.value())) return Json(nullptr);
  if (open_in_default_app(editor.mime_type, canonical.value())) return Json(nullptr);
  return reject_text("Could not launch an external editor");
}

Outcome show_in_file_manager(const AppState& state, GDBusConnection* bus, const std::string& path) {
  Result<std::string, std::string> canonical = ensure_in_roots(state, path);
  if (!canonical) return reject_text(canonical.error());
  // The parent folder is opened only when show_items fails, since || stops at the first success.
  if (show_items(bus, canonical.value()) || open_parent_folder(canonical.value())) return Json(nullptr);
  return reject_text("Could not reveal in file manager");
}

Status<> clipboard_write(const std::string& text) {
  // The length is passed to GTK as a gint, so longer text is refused here instead of being cut or
  // turned negative by the cast. The display is checked first because the clipboard belongs to it.
  if (!gdk_display_get_default() || text.size() > static_cast<std::size_t>(INT_MAX)) return fail("Failed to copy");
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return fail("Failed to copy");
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // Lets a clipboard manager keep the text after Lumvar quits.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return Done{};
}

// The handlers keep references to the state and the desktop, so both must outlive the command
// table.
void register_system_actions(DesktopState& desktop) {
  CommandTable& commands = desktop.shell.dispatcher->commands();
  AppState& state = *desktop.shell.state;
  const std::vector<ArgSpec> path_arg = {{"path", ArgType::String}};
  commands.add("open_in_editor", path_arg, [&state, &desktop](const Args& args) {
    return open_in_editor(state, desktop.editor, args.string("path"));
  });
  commands.add("show_in_file_manager", path_arg, [&state, &desktop](const Args& args) {
    // Looked up on each call rather than once at registration. It may be null, for instance
    // without a session bus, and show_items then reports failure.
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(desktop.shell.app));
    return show_in_file_manager(state, bus, args.string("path"));
  });
  commands.add("copy_path", path_arg, [&state](const Args& args) -> Outcome {
    Result<std::string, std::string> canonical = ensure_in_roots(state, args.string("path"));
    if (!canonical) return reject_text(canonical.error());
    // The clipboard gets the text form of the canonical path, so a path given through a link is
    // copied as its target.
    return answer(clipboard_write(text_form(canonical.value())));
  });
  commands.add("copy_text", {{"text", ArgType::String}},
               [](const Args& args) { return answer(clipboard_write(args.string("text"))); });
  commands.add("print_webview", {}, [&desktop](const Args&) { return print_webview(desktop.shell); });
  commands.add("hide_main_window", {}, [&desktop](const Args&) -> Outcome {
    close_main_window_impl(&desktop.window);
    return Json(nullptr);
  });
}

}  // namespace lumvar
