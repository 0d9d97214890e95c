/*
 * Turns a page's JSON text into a command name and its arguments. decode_call_message() has
 * json_nesting_depth() scan the raw text first, and parses only what passes that limit.
 */
#include "core/call_message.h"

#include <algorithm>
#include <utility>

namespace lumvar {

int json_nesting_depth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character, whatever it is, is not the string's end
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
      deepest = std::max(deepest, depth);
      // Stopping here returns limit + 1: with a limit of 65, the 66th open bracket ends the scan.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

Result<CallMessage, std::string> decode_call_message(std::string_view text) {
  // The message object itself is one level above its arguments.
  if (json_nesting_depth(text, kMaxArgumentDepth + 1) > kMaxArgumentDepth + 1) {
    return fail("Command arguments may be nested at most " + std::to_string(kMaxArgumentDepth) + " levels deep");
  }
  // With exceptions off, bad JSON yields a discarded value, which fails the is_object() test
  // below.
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    return fail("A command message must name its command");
  }
  CallMessage call{message["command"].get<std::string>(), Json::object()};
  // Arguments that are not an object pass through as they are; Dispatcher::dispatch() treats them
  // as none.
  if (const auto args = message.find("args"); args != message.end()) call.args = std::move(*args);
  return call;
}

}  // namespace lumvar
