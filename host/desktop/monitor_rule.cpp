/*
 * Decides whether a restored window is still within reach and, if not, where to centre it. It is
 * integer arithmetic on rectangles with no toolkit calls.
 */
#include "desktop/monitor_rule.h"

#include <algorithm>

namespace lumvar {
namespace {

// Negative when the spans lie apart and 0 when they only touch. Spans 0 to 1920 and 1900 to 2700
// share 1920 - 1900 = 20.
std::int64_t overlap(std::int64_t start_a, std::int64_t length_a, std::int64_t start_b, std::int64_t length_b) {
  return std::min(start_a + length_a, start_b + length_b) - std::max(start_a, start_b);
}

// Both limits must hold on the same monitor; parts of a window spread over two monitors are not
// added up.
bool visible_on(const PixelRect& window, const PixelRect& monitor) {
  return overlap(window.x, window.width, monitor.x, monitor.width) >= kMinVisibleWidth &&
         overlap(window.y, window.height, monitor.y, monitor.height) >= kMinVisibleHeight;
}

}  // namespace

std::optional<PixelPoint> recentred_position(const PixelRect& window, const std::vector<PixelRect>& monitors,
                                             const std::optional<PixelRect>& primary) {
  if (monitors.empty()) return std::nullopt;
  if (std::ranges::any_of(monitors, [&](const PixelRect& m) { return visible_on(window, m); })) {
    return std::nullopt;
  }
  if (!primary) return std::nullopt;
  // Integer division truncates toward zero, as the halves must.
  return PixelPoint{primary->x + std::max<std::int64_t>(0, (primary->width - window.width) / 2),
                    primary->y + std::max<std::int64_t>(0, (primary->height - window.height) / 2)};
}

}  // namespace lumvar
