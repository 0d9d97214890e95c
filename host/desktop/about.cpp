/*
 * Decodes the PNG built into the executable into a pixbuf, and opens a modal About dialog that
 * uses it as its logo, falling back to the themed icon name when decoding fails.
 */
#include "desktop/about.h"

#include <gtk/gtk.h>

#include <span>

#include "core/app_info.h"
#include "platform/gobject_ptr.h"

namespace lumvar {

// The icon as PNG bytes, drawn from packaging/ at build time (at the size
// about.h names).
extern const std::span<const unsigned char> kAppIconPng;

GdkPixbuf* new_app_icon() {
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), kAppIconPng.data(), kAppIconPng.size(), nullptr) != FALSE;
  // Closed even after a failed write, because a loader must be closed before its last reference
  // goes; the close also reports an image that ended too early.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != FALSE;
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  // The loader owns its pixbuf, so the caller's reference is taken before `loader` goes out of
  // scope.
  return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

void show_about_dialog(GtkWindow* parent) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(about, kProductName);
  gtk_about_dialog_set_version(about, kVersion);
  gtk_about_dialog_set_copyright(about, "© 2025 The Lumvar developers");
  auto icon = GObjectPtr<GdkPixbuf>::adopt(new_app_icon());
  if (icon) {
    gtk_about_dialog_set_logo(about, icon.get());
  } else {
    gtk_about_dialog_set_logo_icon_name(about, kApplicationId);
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Presenting does not block, so the dialog destroys itself on whichever response arrives.
  g_signal_connect_swapped(dialog, "response", G_CALLBACK(gtk_widget_destroy), dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace lumvar
