#pragma once

#include <string>

namespace lumvar {

// "No such file or directory (os error 2)": the system's description of an
// errno value followed by its number, the form every host message appends.
std::string os_error_text(int error_number);

}  // namespace lumvar
