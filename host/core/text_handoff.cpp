/*
 * Encodes call outcomes as JSON text and sets very long document texts aside for a separate fetch.
 * envelope_text dumps an error or an ordinary value whole; given a TextHandoff, it writes a value
 * with a long content string without it, passes the string to hold and ends the URL in the reply
 * with the returned token. take later gives the text up for that token. Both work on one map
 * behind a Guarded lock.
 */
#include "core/text_handoff.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace lumvar {
namespace {

// 128 bits from the kernel's generator, as 32 hex digits.
std::string random_token() {
  std::array<std::uint8_t, 16> bytes{};
  // getrandom may be interrupted or return fewer bytes than asked, so filled marks where the next
  // call continues.
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes for a text token");
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0x0F];
  }
  return token;
}

// The replace handler turns invalid UTF-8 into U+FFFD, where the default would throw.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool hands_off(const Json& value) {
  if (!value.is_object()) return false;
  const auto content = value.find("content");
  return content != value.end() && content->is_string() &&
         content->get_ref<const std::string&>().size() >= kHandOffBytes;
}

}  // namespace

std::string TextHandoff::hold(std::shared_ptr<const std::string> text, Clock::time_point now) {
  std::string token = random_token();
  entries_.with([&](auto& entries) {
    // Lapsed entries that nobody takes stay in memory until the next hold.
    std::erase_if(entries, [now](const auto& entry) { return entry.second.expires <= now; });
    entries.insert_or_assign(token, Entry{std::move(text), now + kLifetime});
  });
  return token;
}

std::shared_ptr<const std::string> TextHandoff::take(std::string_view token, Clock::time_point now) {
  return entries_.with([&](auto& entries) -> std::shared_ptr<const std::string> {
    const auto found = entries.find(token);
    if (found == entries.end()) return nullptr;
    // Moved out first because erase destroys the entry; a lapsed one is removed too but yields
    // null.
    Entry entry = std::move(found->second);
    entries.erase(found);
    return entry.expires > now ? std::move(entry.text) : nullptr;
  });
}

std::size_t TextHandoff::held() const {
  return entries_.with([](const auto& entries) { return entries.size(); });
}

// Written around the value's own text rather than through a Json envelope,
// which would copy the value first: a document's text can be megabytes.
std::string envelope_text(const Outcome& outcome, TextHandoff* texts, std::string_view url_prefix) {
  if (!outcome.ok()) return R"({"ok":false,"error":)" + dump(outcome.error()) + '}';
  const Json& value = outcome.value();
  if (texts == nullptr || !hands_off(value)) return R"({"ok":true,"value":)" + dump(value) + '}';
  std::string text = R"({"ok":true,"value":{)";
  // Tracks written members rather than position, so skipping a leading content leaves no stray
  // comma.
  bool first = true;
  for (const auto& [key, member] : value.items()) {
    if (key == "content") continue;
    if (!first) text += ',';
    first = false;
    text += dump(Json(key)) + ':' + dump(member);
  }
  const std::string token =
      texts->hold(std::make_shared<const std::string>(value.at("content").get_ref<const std::string&>()));
  text += R"(},"beside":{"member":"content","url":)" + dump(Json(std::string(url_prefix) + token)) + "}}";
  return text;
}

}  // namespace lumvar
