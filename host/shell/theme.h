#pragma once

#include <string>

namespace lumvar {

// "light" and "dark" force the GTK theme variant (which the page's
// prefers-color-scheme follows); "auto" follows the desktop's colour scheme
// and keeps following its changes.
void apply_theme(const std::string& theme);

}  // namespace lumvar
