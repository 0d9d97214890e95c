// The start-up floor: the least a program on the same toolkit and engine can
// do to reach a page that talks to its host. One bare GTK 3 window, one
// WebKitGTK view with default settings and context, and a page that posts one
// script message. It prints the same start-up marks as Lumvar, one line each,
//   <name> <CLOCK_MONOTONIC microseconds>
// on standard output: "main" (entered), "window" (shown), "started" and
// "committed" (the engine's load events: the web process is up and loading,
// then the page's first bytes are in), "ready" (the message arrived), and,
// for comparison only, "painted" (a second message sent once the page's
// first frame is out: the floor's ready comes before any layout or paint,
// Lumvar's after its first frame). Then it
// keeps running until it is killed, so bench/startup can read the memory of its
// process tree at the same moment as Lumvar's. A mark is one printf, so the
// floor stays a floor.
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title></head>"
    "<body><p>floor</p><script>const post = (m) => window.webkit.messageHandlers.floor.postMessage(m);"
    "post(\"ready\"); requestAnimationFrame(() => setTimeout(() => post(\"painted\")));</script>"
    "</body></html>";

static void mark(const char* name) {
  printf("%s %" G_GINT64_FORMAT "\n", name, g_get_monotonic_time());
  fflush(stdout);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_STARTED) mark("started");
  if (event == WEBKIT_LOAD_COMMITTED) mark("committed");
}

static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
  (void)manager;
  (void)result;
  (void)data;
  static int count = 0;
  if (count < 2) mark(count++ == 0 ? "ready" : "painted");
}

static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)widget;
  (void)event;
  (void)data;
  gtk_main_quit();
  return FALSE;
}

int main(int argc, char** argv) {
  mark("main");
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1240, 860);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), NULL);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  mark("window");
  gtk_main();
  return EXIT_SUCCESS;
}
