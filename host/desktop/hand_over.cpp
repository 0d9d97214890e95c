/*
 * Turns URIs handed over by the desktop into local paths and keeps them in a queue shared through
 * `AppState`. `queue_handed_over` appends to that queue and then emits an event that carries no
 * paths. The receiver fetches them with `take_pending_open_paths`, which empties the queue, so a
 * path is delivered once whether the page was listening or not.
 */
#include "desktop/hand_over.h"

#include "files/text_form.h"

namespace lumvar {
namespace {

// Folds ASCII letters only, independent of the process locale.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XY" becomes the byte 0xXY; a "%" not followed by two hex digits stays.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%20" at the very end still decodes to a space, while
    // "%2" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

}  // namespace

std::optional<std::string> local_path_from_uri(std::string_view uri) {
  // The desktop hands over "trash:", "sftp:" and the like too; only file URIs
  // name something on this machine's file system.
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || !equals_ignoring_case(uri.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  // Cut before decoding, so an encoded "%23" survives as a "#" in the file name while a bare "#"
  // ends the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equals_ignoring_case(host, "localhost")) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  return text_form(percent_decode(rest));
}

std::size_t queue_handed_over(AppState& state, EventSink& events, const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    if (auto path = local_path_from_uri(uri)) paths.push_back(std::move(*path));
  }
  if (paths.empty()) return 0;
  // Queued before the event goes out, so a page that reacts at once finds the paths.
  state.pending_open_paths.with(
      [&](std::vector<std::string>& pending) { pending.insert(pending.end(), paths.begin(), paths.end()); });
  // A page that is not listening yet pulls the queue after its start-up.
  events.emit(kEventOpenFiles, Json(nullptr));
  return paths.size();
}

std::vector<std::string> take_pending_open_paths(AppState& state) {
  std::vector<std::string> taken;
  // Swapping inside `with` takes and empties the queue in one step, so no path added in between is
  // lost.
  state.pending_open_paths.with([&](std::vector<std::string>& pending) { taken.swap(pending); });
  return taken;
}

}  // namespace lumvar
