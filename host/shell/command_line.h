#pragma once

#include <string>
#include <vector>

namespace lumvar {

// Connects GTK to the display the environment names. Without one, or when the
// connection fails, says so in one line on standard error and returns false
// before anything GTK could complain about has run.
bool connect_display();

// Reports on standard error each path the window will not be able to show
// (missing, unreadable, not on this machine); they are still handed over, so
// the window reports them too and opens the rest.
void report_unusable_paths(const std::vector<std::string>& paths);

// The argument vector for GApplication: the program name and the paths, none
// of which can be mistaken for an option.
std::vector<std::string> application_arguments(const char* program, const std::vector<std::string>& paths);

}  // namespace lumvar
