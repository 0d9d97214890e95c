/*
 * Turns the stored settings text into the few values needed at launch. Each key is checked for
 * presence and type on its own, so one bad key leaves the others in force. Loading and parsing are
 * separate, so the parser can run on text from elsewhere.
 */
#include "desktop/startup_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/json.h"
#include "desktop/menu_layout.h"
#include "store/app_data.h"

namespace lumvar {
namespace {

// A JSON number as T: fraction dropped, then clamped to T's range.
template <typename T>
T clamped(const Json& number) {
  // For a 32-bit unsigned T, 800.9 becomes 800 and -5 becomes 0. The limits of the 32-bit types
  // used here are exact in a double, so the final cast stays in range.
  const double value = std::trunc(number.get<double>());
  const auto low = static_cast<double>(std::numeric_limits<T>::min());
  const auto high = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::clamp(value, low, high));
}

// All or nothing: a single missing or non-numeric member drops the whole placement. The loop must
// run first, because indexing a const object with an absent key is undefined.
std::optional<WindowPlacement> placement_of(const Json& settings) {
  const auto window = settings.find("window");
  if (window == settings.end() || !window->is_object()) return std::nullopt;
  for (const char* key : {"x", "y", "width", "height"}) {
    const auto member = window->find(key);
    if (member == window->end() || !member->is_number()) return std::nullopt;
  }
  WindowPlacement placement{clamped<std::int32_t>((*window)["x"]), clamped<std::int32_t>((*window)["y"]),
                            clamped<std::uint32_t>((*window)["width"]), clamped<std::uint32_t>((*window)["height"])};
  // Tested after the conversion, so that a width of 0.4 or -300, which has become 0 by now, is
  // refused too.
  if (placement.width == 0 || placement.height == 0) return std::nullopt;
  return placement;
}

}  // namespace

StartupSettings parse_startup_settings(std::string_view text) {
  StartupSettings out;
  // The false turns parse exceptions off; malformed text then yields a discarded value, which
  // fails the object test below.
  const Json settings = Json::parse(text, nullptr, false);
  if (!settings.is_object()) return out;
  if (const auto on_top = settings.find("alwaysOnTop"); on_top != settings.end() && on_top->is_boolean()) {
    out.always_on_top = on_top->get<bool>();
  }
  out.placement = placement_of(settings);
  if (const auto locale = settings.find("locale"); locale != settings.end() && locale->is_string()) {
    out.japanese_menu = is_japanese_locale(locale->get<std::string>());
  }
  return out;
}

StartupSettings read_startup_settings() {
  Result<std::optional<std::string>> text = load_app_data(kSettingsFile);
  // A failed load and a successful load that holds no text are two different results; both end in
  // the defaults.
  if (!text) return {};
  const std::optional<std::string>& stored = text.value();
  if (!stored) return {};
  return parse_startup_settings(*stored);
}

}  // namespace lumvar
