#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace lumvar {

// How deep a command's arguments may nest: the argument object is level 1,
// every array or object inside it one more. No command takes more than two;
// the limit is there so a hostile or broken page cannot make the host recurse
// (copying, comparing, printing a value all do) until its stack runs out.
inline constexpr int kMaxArgumentDepth = 64;

struct CallMessage {
  std::string command;
  Json args;  // an object; {} when the message carried none
};

// Decodes one command message as the page sends it, the JSON text of
// {"command": string, "args": object}. Text nested deeper than the arguments
// may be is refused before any of it is parsed; so is text that is not such a
// message. The error is the sentence the call is rejected with.
Result<CallMessage, std::string> decode_call_message(std::string_view text);

// The deepest nesting of arrays and objects in JSON text (0 for a scalar),
// counted without parsing, stopping as soon as it passes `limit`. Brackets
// inside strings do not count. Meaningful only for text that parses.
int json_nesting_depth(std::string_view text, int limit);

}  // namespace lumvar
