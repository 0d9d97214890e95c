// The start-up floor: the least a program on the same toolkit and engine can
// do to reach a page that talks to its host. One bare GTK 3 window, one
// WebKitGTK view with default settings and context, and a page that posts one
// script message. When the message arrives the program prints
//   ready <CLOCK_MONOTONIC microseconds>
// on standard output and keeps running until it is killed, so bench/startup
// can read the memory of its process tree at the same moment as Lumvar's.
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title></head>"
    "<body><p>floor</p><script>window.webkit.messageHandlers.floor.postMessage(\"ready\");</script>"
    "</body></html>";

static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
  (void)manager;
  (void)result;
  (void)data;
  static gboolean told = FALSE;
  if (told) return;
  told = TRUE;
  printf("ready %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  fflush(stdout);
}

static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)widget;
  (void)event;
  (void)data;
  gtk_main_quit();
  return FALSE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1240, 860);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return EXIT_SUCCESS;
}
