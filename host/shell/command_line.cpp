#include "shell/command_line.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "core/cli.h"
#include "desktop/hand_over.h"
#include "platform/gobject_ptr.h"

namespace lumvar {
namespace {

const char* variable(const char* name) {
  const char* value = g_getenv(name);
  return value && *value ? value : nullptr;
}

// The GDK backends the environment names, Wayland first where both are set.
const char* named_backends(const char* display, const char* wayland_display) {
  if (!wayland_display) return "x11";
  return display ? "wayland,x11" : "wayland";
}

}  // namespace

bool connect_display() {
  const char* display = variable("DISPLAY");
  const char* wayland_display = variable("WAYLAND_DISPLAY");
  if (!display && !wayland_display) {
    std::fputs(no_display_message().c_str(), stderr);
    return false;
  }
  // Only the displays the environment names: after a failure GTK would go on
  // guessing (a default Wayland socket, a Broadway server). A GDK_BACKEND the
  // user set still rules.
  if (!variable("GDK_BACKEND")) {
    gdk_set_allowed_backends(named_backends(display, wayland_display));
  }
  // gtk_init_check fails quietly where gtk_init, which GtkApplication calls
  // on start-up, would abort; once it succeeds that later call does nothing.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs(display_unreachable_message(display, wayland_display).c_str(), stderr);
    return false;
  }
  return true;
}

void report_unusable_paths(const std::vector<std::string>& paths) {
  for (const std::string& typed : paths) {
    // The same road the window's copy takes: GApplication makes each
    // argument a GFile, the window takes its URI back to a local path.
    GObjectPtr<GFile> file = GObjectPtr<GFile>::adopt(g_file_new_for_commandline_arg(typed.c_str()));
    GCharPtr uri(g_file_get_uri(file.get()));
    const std::optional<std::string> path = uri ? local_path_from_uri(uri.get()) : std::nullopt;
    const std::optional<std::string> reason =
        path ? unreadable_reason(*path) : std::optional<std::string>("not a file or folder on this machine");
    if (reason) std::fputs(unreadable_path_message(typed, *reason).c_str(), stderr);
  }
}

std::vector<std::string> application_arguments(const char* program, const std::vector<std::string>& paths) {
  std::vector<std::string> args{program};
  for (const std::string& path : paths) {
    // GApplication would parse "-notes.md" as an option; "./-notes.md" names
    // the same file.
    args.push_back(path.starts_with('-') ? "./" + path : path);
  }
  return args;
}

}  // namespace lumvar
