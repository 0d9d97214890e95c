#include "shell/theme.h"

#include <gtk/gtk.h>

#include "platform/gobject_ptr.h"

namespace lumvar {
namespace {

bool g_follow_desktop = true;
bool g_subscribed = false;

void set_prefer_dark(bool dark) {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings) g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

// The XDG settings portal's color-scheme: 1 means the user prefers dark.
bool scheme_value_is_dark(GVariant* value) {
  // The portal wraps the value in one or two variants, depending on its version.
  GVariant* inner = value ? g_variant_ref(value) : nullptr;
  while (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = unwrapped;
  }
  const bool dark = inner != nullptr && g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32) != FALSE &&
                    g_variant_get_uint32(inner) == 1;
  if (inner) g_variant_unref(inner);
  return dark;
}

bool desktop_prefers_dark(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 300, nullptr, &error);
  if (!reply) {
    GErrorPtr owned(error);
    return false;  // no portal: the GTK theme's own variant stands
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool dark = scheme_value_is_dark(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return dark;
}

void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer) {
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (g_follow_desktop && g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
    set_prefer_dark(scheme_value_is_dark(value));
  }
  if (value) g_variant_unref(value);
}

}  // namespace

void apply_theme(const std::string& theme) {
  g_follow_desktop = theme == "auto";
  if (!g_follow_desktop) {
    set_prefer_dark(theme == "dark");
    return;
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    GErrorPtr owned(error);
    set_prefer_dark(false);
    return;
  }
  set_prefer_dark(desktop_prefers_dark(bus));
  if (!g_subscribed) {
    g_subscribed = true;
    g_dbus_connection_signal_subscribe(bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings",
                                       "SettingChanged", "/org/freedesktop/portal/desktop", nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
  }
  g_object_unref(bus);
}

}  // namespace lumvar
