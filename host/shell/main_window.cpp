#include "shell/main_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/app_info.h"
#include "desktop/desktop.h"
#include "platform/gobject_ptr.h"
#include "shell/context_menu.h"
#include "shell/shell_operations.h"
#include "shell/ui_scheme.h"

namespace lumvar {
namespace {

// The view shows the UI page and nothing else. Reloads of the page are
// allowed; every other navigation is refused, and a new-window request for a
// web, mail or phone link the user clicked goes to the default handler.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && g_str_equal(uri, kUiPageUri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && webkit_navigation_action_is_user_gesture(action) &&
      is_external_scheme(uri)) {
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Only WebDriver asks the page to close (window.close() from a page script
// is ignored for a window it did not open); ending the session ends the app.
void on_view_close(WebKitWebView*, gpointer data) {
  auto& shell = *static_cast<ShellContext*>(data);
  if (shell.automation) g_application_quit(G_APPLICATION(shell.app));
}

// The page names what it shows in its document title ("note.md — Lumvar");
// the window, and with it the task bar and window switcher, follows.
void on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(data), title && *title ? title : kProductName);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  return handle_close_request(*static_cast<DesktopState*>(data)) ? TRUE : FALSE;
}

WebKitWebView* create_web_view(WebKitWebContext* context, bool automation) {
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The view takes references of its own to both.
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings.get(),
                                      "user-content-manager", content.get(), "is-controlled-by-automation",
                                      automation ? TRUE : FALSE, nullptr));
}

}  // namespace

void create_main_window(ShellContext& shell, DesktopState& desktop, WebKitWebContext* context) {
  GtkWidget* window = gtk_application_window_new(shell.app);
  gtk_widget_set_name(window, kMainWindowLabel);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), kDefaultWidth, kDefaultHeight);
  GdkGeometry geometry{};
  geometry.min_width = kMinWidth;
  geometry.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_icon_name(GTK_WINDOW(window), "dev.lumvar.Lumvar");

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* menu_slot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  WebKitWebView* view = create_web_view(context, shell.automation);
  gtk_box_pack_start(GTK_BOX(box), menu_slot, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &shell);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &desktop);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
  install_context_menu_filter(view);

  shell.window = GTK_WINDOW(window);
  shell.menu_slot = GTK_BOX(menu_slot);
  shell.view = view;
}

}  // namespace lumvar
