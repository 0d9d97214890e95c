#pragma once

#include <string>
#include <vector>

#include "platform/shell_context.h"

namespace lumvar {

// Takes file drops (text/uri-list) on the web view itself, before WebKit sees
// them, and tells the page through the event "shell:drag" with payloads
// {type:"enter"|"over", x, y}, {type:"leave"} and {type:"drop", paths, x, y};
// positions in physical pixels. Other drags (text, links) reach the page as
// usual.
void install_drop_target(ShellContext& shell);

// Local paths from a text/uri-list body: one URI per line, "#" lines skipped,
// only file: URIs on this machine.
std::vector<std::string> paths_from_uri_list(const std::string& body);

}  // namespace lumvar
