#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lumvar {

// A rectangle in physical pixels; 64-bit so that far edges of any stored
// placement never overflow.
struct PixelRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

struct PixelPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// A restored window stays where it is when some monitor overlaps it by at
// least this much, enough to grab its title bar and see it is there.
inline constexpr std::int64_t kMinVisibleWidth = 120;
inline constexpr std::int64_t kMinVisibleHeight = 40;

// Where a restored window must move so the user can reach it: centred on the
// primary monitor (never past its left or top edge) when no monitor overlaps
// it enough. No value when it stays: it is visible enough, the monitor list
// is empty, or there is no primary monitor.
std::optional<PixelPoint> recentred_position(const PixelRect& window, const std::vector<PixelRect>& monitors,
                                             const std::optional<PixelRect>& primary);

}  // namespace lumvar
