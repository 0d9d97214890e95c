#pragma once

#include <nlohmann/json.hpp>

namespace lumvar {

// Member order is part of the wire format of every record the host sends, so
// the host uses the order-preserving JSON type throughout.
using Json = nlohmann::ordered_json;

}  // namespace lumvar
