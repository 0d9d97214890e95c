/*
 * Checks event names against an ASCII set, refusing the empty name that all_of alone would accept.
 */
#include "core/events.h"

#include <algorithm>

namespace lumvar {

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

}  // namespace lumvar
