#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/commands.h"
#include "core/guarded.h"

namespace lumvar {

// Texts too large to travel inside a script-message reply, held for the page
// to fetch once. Turning megabytes into a script value, and back in the web
// process, runs on each side's main thread and would stop both from answering
// input; fetched, the text streams in small chunks instead. A token is
// unguessable, names one text the host has already read (so the read's own
// scope checks cover it), answers once, and lapses after kLifetime unfetched.
// Safe to use from any thread.
class TextHandoff {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kLifetime{30};

  // Holds `text` and gives the token that fetches it. Drops texts that lapsed.
  std::string hold(std::shared_ptr<const std::string> text, Clock::time_point now = Clock::now());

  // The text `token` names, given once: null for a token never given, already
  // taken or lapsed.
  std::shared_ptr<const std::string> take(std::string_view token, Clock::time_point now = Clock::now());

  // How many texts wait to be fetched.
  std::size_t held() const;

 private:
  struct Entry {
    std::shared_ptr<const std::string> text;
    Clock::time_point expires;
  };
  Guarded<std::map<std::string, Entry, std::less<>>> entries_;
};

// Texts at least this long (in bytes) go beside the reply, not inside it.
inline constexpr std::size_t kHandOffBytes = std::size_t{256} * 1024;

// The reply to one call as JSON text: {"ok":true,"value":…} or
// {"ok":false,"error":…}. When `texts` is given and the value is an object
// whose "content" string is kHandOffBytes or longer, that member is left out
// of "value" and held in `texts`, and the envelope gains
// "beside":{"member":"content","url":URL_PREFIX + token} for the page to
// fetch it and put it back as the value's last member.
std::string envelope_text(const Outcome& outcome, TextHandoff* texts = nullptr, std::string_view url_prefix = {});

}  // namespace lumvar
