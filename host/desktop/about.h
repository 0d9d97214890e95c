#pragma once

#include <gtk/gtk.h>

namespace lumvar {

// The application's icon at 128 pixels from the copy built into the
// executable, so it shows even when Lumvar runs from its build folder; null
// if the image cannot be decoded. The caller owns the reference.
GdkPixbuf* new_app_icon();

// The standard About window: name, version, copyright line and icon.
void show_about_dialog(GtkWindow* parent);

}  // namespace lumvar
