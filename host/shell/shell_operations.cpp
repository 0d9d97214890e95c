/*
 * Fills the dispatcher's shell table with handlers the page can call by name. Most handlers reply
 * at once by returning an Outcome, while the folder picker takes a Responder and replies when its
 * dialog closes. The handlers that need the window, loop or application capture the ShellContext
 * by reference, so it has to outlive the table.
 */
#include "shell/shell_operations.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/app_info.h"
#include "platform/gobject_ptr.h"
#include "shell/theme.h"

namespace lumvar {
namespace {

Outcome open_url(const Args& args) {
  const std::string url = args.string("url");
  // The check comes before the launch, so a refused link never reaches the desktop's default
  // handler.
  if (!is_external_scheme(url.c_str())) return reject_text("Only web, mail and telephone links can be opened");
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    GErrorPtr owned(error);
    return reject_text(std::string("Failed to open link: ") + (owned ? owned->message : "unknown error"));
  }
  return Json(nullptr);
}

// The picker is modal but asynchronous, so the call is answered from the
// dialog's response; cancelling answers null, never an error.
void pick_folder(ShellContext& shell, Responder responder) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("Add Folder", shell.window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Add", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The responder moves to the heap because this function returns before the user has chosen. The
  // signal connection then owns it, and its destroy notify deletes it when the closure goes.
  auto pending = std::make_unique<Responder>(std::move(responder));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkNativeDialog* self, gint response, gpointer data) {
        // The dialog's own reference, let go once it has answered.
        const auto dialog_ref = GObjectPtr<GtkNativeDialog>::adopt(self);
        auto* waiting = static_cast<Responder*>(data);
        if (response == GTK_RESPONSE_ACCEPT) {
          GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self)));
          // A chosen folder with no local path gives a null filename, which is answered like a
          // cancel.
          waiting->answer(path ? Json(std::string(path.get())) : Json(nullptr));
        } else {
          waiting->answer(Json(nullptr));
        }
      }),
      pending.release(), [](gpointer data, GClosure*) { delete static_cast<Responder*>(data); },  // NOLINT
      GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

bool is_external_scheme(const char* uri) {
  if (!uri) return false;
  constexpr std::array<std::string_view, 4> kSchemes = {"http:", "https:", "mailto:", "tel:"};
  return std::ranges::any_of(
      kSchemes, [&](std::string_view scheme) { return g_ascii_strncasecmp(uri, scheme.data(), scheme.size()) == 0; });
}

void register_shell_operations(ShellContext& shell) {
  CommandTable& ops = shell.dispatcher->shell_operations();
  ops.add("shell:app.version", {}, [](const Args&) -> Outcome { return Json(kVersion); });
  ops.add("shell:theme.set", {{"theme", ArgType::String}}, [](const Args& args) -> Outcome {
    const std::string theme = args.string("theme");
    // apply_theme treats any name other than "auto" and "dark" as light, so an unknown one has to
    // be rejected here.
    if (theme != "light" && theme != "dark" && theme != "auto") {
      return reject_text("Unknown theme: " + theme);
    }
    apply_theme(theme);
    return Json(nullptr);
  });
  // The page's answer to a close request, once the session is saved.
  ops.add("shell:app.quit", {}, [&shell](const Args&) -> Outcome {
    // After answering, so the reply still reaches the page.
    shell.loop->post([&shell] { g_application_quit(G_APPLICATION(shell.app)); });
    return Json(nullptr);
  });
  ops.add("shell:opener.open_url", {{"url", ArgType::String}}, open_url);
  ops.add_async("shell:dialog.pick_folder", {},
                [&shell](const Args&, Responder responder) { pick_folder(shell, std::move(responder)); });
}

}  // namespace lumvar
