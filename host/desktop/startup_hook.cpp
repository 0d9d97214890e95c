/*
 * Applies the stored settings to the main window at launch. Stored placements and the reach check
 * work in physical pixels, while GTK takes its own scaled pixels, so values are divided by the
 * window's scale just before each GTK call. The placement is applied before the window is shown,
 * then checked against the monitors and corrected if needed.
 */
#include "desktop/startup_hook.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "desktop/monitor_rule.h"

namespace lumvar {
namespace {

// X11 cannot make a window wider or taller than this, whatever was stored.
constexpr std::int64_t kLargestWindowSide = 32767;

// GDK reports geometry in application pixels, so position and size are both multiplied by the
// monitor's own scale: 1920x1080 at scale 2 becomes 3840x2160.
PixelRect physical_geometry(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const std::int64_t scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  return PixelRect{area.x * scale, area.y * scale, area.width * scale, area.height * scale};
}

// The monitors in physical pixels, and the primary one. Many X11 sessions
// never name a primary monitor; the first one then stands in for it.
std::vector<PixelRect> list_monitors(GdkDisplay* display, std::optional<PixelRect>& primary) {
  std::vector<PixelRect> monitors;
  const int count = display ? gdk_display_get_n_monitors(display) : 0;
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) monitors.push_back(physical_geometry(monitor));
  }
  GdkMonitor* main = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (main) {
    primary = physical_geometry(main);
  } else if (!monitors.empty()) {
    primary = monitors.front();
  }
  return monitors;
}

// The clamp comes after the division and before the cast, so the 64-bit value always fits an int.
// The division truncates: 3001 at scale 2 gives 1500.
int to_app_pixels(std::int64_t physical, int scale) {
  const std::int64_t value = physical / std::max(1, scale);
  return static_cast<int>(std::clamp<std::int64_t>(value, -kLargestWindowSide, kLargestWindowSide));
}

void place(GtkWindow* window, const WindowPlacement& placement, int scale) {
  // GTK needs sizes of at least 1, and a stored width of 1 at scale 2 would divide down to 0.
  gtk_window_resize(window, std::max(1, to_app_pixels(placement.width, scale)),
                    std::max(1, to_app_pixels(placement.height, scale)));
  gtk_window_move(window, to_app_pixels(placement.x, scale), to_app_pixels(placement.y, scale));
}

// Works from the stored placement rather than asking the window where it is. When
// recentred_position gives no value, the window is left alone.
void keep_within_reach(GtkWindow* window, const WindowPlacement& placement, int scale) {
  std::optional<PixelRect> primary;
  const std::vector<PixelRect> monitors = list_monitors(gtk_widget_get_display(GTK_WIDGET(window)), primary);
  const PixelRect rect{placement.x, placement.y, placement.width, placement.height};
  if (const auto moved = recentred_position(rect, monitors, primary)) {
    gtk_window_move(window, to_app_pixels(moved->x, scale), to_app_pixels(moved->y, scale));
  }
}

}  // namespace

void restore_window(DesktopState& desktop, const StartupSettings& settings) {
  GtkWindow* window = desktop.shell.window;
  // The shared flag and the window are set from the same value, so they start out in agreement.
  desktop.shell.state->always_on_top.store(settings.always_on_top);
  desktop.window.set_always_on_top(settings.always_on_top);
  // Stored placements are physical pixels; GTK places windows in its own.
  const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  if (settings.placement) place(window, *settings.placement, scale);
  gtk_widget_show_all(GTK_WIDGET(window));
  if (settings.placement) keep_within_reach(window, *settings.placement, scale);
  gtk_window_present(window);
}

}  // namespace lumvar
