/*
 * Turns file drags over the web view into page events, while other drags fall through to the
 * view's own handling. Motion and leave report directly, but a drop takes two steps: on_drop asks
 * for the URI list and on_data receives it, then tells the page. The handlers share one DropState,
 * which records whether the pointer is inside and whether a requested answer is still due.
 */
#include "shell/drop_target.h"

#include <gtk/gtk.h>

#include <sstream>

#include "platform/gobject_ptr.h"

namespace lumvar {
namespace {

inline constexpr const char* kDragEvent = "shell:drag";

struct DropState {
  ShellContext* shell = nullptr;
  bool inside = false;     // GTK 3 has no enter signal: the first motion is the enter
  bool requested = false;  // we asked for the dropped URIs and their answer is due
};

bool offers_files(GdkDragContext* context) {
  for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next) {
    GCharPtr name(gdk_atom_name(GDK_POINTER_TO_ATOM(item->data)));
    if (name && g_str_equal(name.get(), "text/uri-list")) return true;
  }
  return false;
}

Json position(ShellContext& shell, int x, int y, const char* type) {
  // GTK gives logical pixels: at scale factor 2, (100, 40) is sent as (200, 80).
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(shell.view));
  Json out = Json::object();
  out["type"] = type;
  out["x"] = x * scale;
  out["y"] = y * scale;
  return out;
}

gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  // FALSE lets the signal go on to WebKit's handler; TRUE below ends it here.
  if (!offers_files(context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  state.shell->events->emit(kDragEvent, position(*state.shell, x, y, state.inside ? "over" : "enter"));
  state.inside = true;
  return TRUE;
}

void on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  // Without an earlier "enter" the page gets no "leave".
  if (!state.inside || !offers_files(context)) return;
  state.inside = false;
  Json payload = Json::object();
  payload["type"] = "leave";
  state.shell->events->emit(kDragEvent, payload);
}

// GTK sends "drag-leave" just before "drag-drop", so the page has already
// been told the pointer left; the drop itself is recognised by our request.
gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  if (!offers_files(context)) return FALSE;
  // Set before asking, so on_data can tell this answer from data WebKit requested.
  static_cast<DropState*>(data)->requested = true;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (!state.requested) return;  // a drag WebKit asked for itself
  state.requested = false;
  state.inside = false;
  const guchar* raw = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  // A failed transfer has length -1 and becomes an empty body, so the page still gets its "drop",
  // with no paths.
  const std::string body = raw && length > 0 ? std::string(reinterpret_cast<const char*>(raw), length) : "";
  Json payload = position(*state.shell, x, y, "drop");
  payload["paths"] = paths_from_uri_list(body);
  // The FALSE tells the source not to delete its data: a drop never moves files.
  gtk_drag_finish(context, TRUE, FALSE, time);
  // Keeps WebKit's own handler from processing the same data again.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  state.shell->events->emit(kDragEvent, payload);
}

}  // namespace

std::vector<std::string> paths_from_uri_list(const std::string& body) {
  std::vector<std::string> paths;
  std::istringstream lines(body);
  std::string line;
  while (std::getline(lines, line)) {
    // URI lists end lines with CRLF and getline removes just the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    GCharPtr hostname;
    char* host = nullptr;
    GCharPtr path(g_filename_from_uri(line.c_str(), &host, nullptr));
    hostname.reset(host);
    const bool local = !hostname || hostname.get()[0] == '\0' || g_str_equal(hostname.get(), "localhost");
    if (path && local) {
      // Non-UTF-8 names reach the page with U+FFFD, like every other path.
      GCharPtr text(g_utf8_make_valid(path.get(), -1));
      paths.emplace_back(text.get());
    }
  }
  return paths;
}

// `shell.view` must be set by now, and `shell` must outlive the view because the state keeps a
// bare pointer to it.
void install_drop_target(ShellContext& shell) {
  auto* state = new DropState{&shell, false};  // NOLINT: lives as long as the view, freed with it
  g_object_set_data_full(G_OBJECT(shell.view), "lumvar-drop-state", state,
                         [](gpointer p) { delete static_cast<DropState*>(p); });  // NOLINT
  g_signal_connect(shell.view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(shell.view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(shell.view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(shell.view, "drag-data-received", G_CALLBACK(on_data), state);
}

}  // namespace lumvar
