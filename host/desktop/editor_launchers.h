#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumvar {

// Visual Studio Code's command-line launcher where the usual packages put it,
// in the order they are tried.
const std::vector<std::string>& default_editor_launchers();

// The first candidate that exists as a regular file (a symbolic link to one
// counts), or none.
std::optional<std::string> first_existing_launcher(const std::vector<std::string>& candidates);

}  // namespace lumvar
