#pragma once

#include "core/cli.h"

namespace lumvar {

// Builds the application for the paths and options of `line` (whose action is
// Run), runs its event loop until Quit, and returns the process's exit status.
// `program` is argv[0]. Defined by the window shell.
int run(const CommandLine& line, const char* program);

}  // namespace lumvar
