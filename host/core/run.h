#pragma once

namespace lumvar {

// Builds the application, runs its event loop until Quit, and returns the
// process's exit status. Defined by the window shell.
int run(int argc, char** argv);

}  // namespace lumvar
