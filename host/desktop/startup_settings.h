#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumvar {

// Where the window was last: outer position and inner size, physical pixels.
struct WindowPlacement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The three settings the host itself reads at launch; everything else in
// settings.json belongs to the page.
struct StartupSettings {
  bool always_on_top = false;
  std::optional<WindowPlacement> placement;  // only when it can be restored (both sizes non-zero)
  bool japanese_menu = false;
};

// Reads the settings text key by key over the defaults: text that is not a
// JSON object, and members of the wrong type, count as absent. Numbers lose
// their fractions and are clamped into range; negative sizes become 0.
StartupSettings parse_startup_settings(std::string_view text);

// The settings as stored in the data directory. A missing, unreadable or
// malformed file gives the defaults; start-up never stops over it.
StartupSettings read_startup_settings();

}  // namespace lumvar
