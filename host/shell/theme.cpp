#include "shell/theme.h"

#include <gtk/gtk.h>

#include "platform/gobject_ptr.h"

namespace lumvar {
namespace {

// Whether the GTK theme variant follows the desktop's colour scheme, and
// whether the portal's change signal is already subscribed to. One per
// process, as GTK's settings are; the signal's handler is given it.
struct DesktopScheme {
  bool follow = true;
  bool subscribed = false;
};

DesktopScheme& desktop_scheme() {
  static DesktopScheme scheme;
  return scheme;
}

void set_prefer_dark(bool dark) {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings) g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

// The XDG settings portal's color-scheme: 1 means the user prefers dark.
bool scheme_value_is_dark(GVariant* value) {
  // The portal wraps the value in one or two variants, depending on its version.
  GVariantPtr inner(value ? g_variant_ref(value) : nullptr);
  while (inner && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) {
    inner.reset(g_variant_get_variant(inner.get()));
  }
  return inner != nullptr && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32) != FALSE &&
         g_variant_get_uint32(inner.get()) == 1;
}

bool desktop_prefers_dark(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 300, nullptr, &error));
  GErrorPtr owned(error);
  if (!reply) return false;  // no portal: the GTK theme's own variant stands
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  const GVariantPtr owned_value(value);
  return scheme_value_is_dark(value);
}

void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data) {
  const auto& scheme = *static_cast<const DesktopScheme*>(data);
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  const GVariantPtr owned(value);
  if (scheme.follow && g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
    set_prefer_dark(scheme_value_is_dark(value));
  }
}

}  // namespace

void apply_theme(const std::string& theme) {
  DesktopScheme& scheme = desktop_scheme();
  scheme.follow = theme == "auto";
  if (!scheme.follow) {
    set_prefer_dark(theme == "dark");
    return;
  }
  GError* error = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  GErrorPtr owned(error);
  if (!bus) {
    set_prefer_dark(false);
    return;
  }
  set_prefer_dark(desktop_prefers_dark(bus.get()));
  if (!scheme.subscribed) {
    scheme.subscribed = true;
    g_dbus_connection_signal_subscribe(bus.get(), "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings",
                                       "SettingChanged", "/org/freedesktop/portal/desktop", nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, &scheme, nullptr);
  }
}

}  // namespace lumvar
