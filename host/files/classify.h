#pragma once

#include <string>
#include <vector>

#include "files/records.h"

namespace lumvar {

// What each dropped or handed-over path is, in input order. No scope check:
// such paths may lie outside the added folders. Never fails; a path that
// cannot be resolved comes back unchanged as "missing".
std::vector<PathClass> classify_paths(const std::vector<std::string>& paths);

}  // namespace lumvar
