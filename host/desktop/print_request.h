#pragma once

#include <chrono>

#include "core/app_state.h"

namespace lumvar {

// Printing is only allowed shortly after the user chose Print from the menu,
// so the page cannot open the print dialog on its own.
void record_print_request(AppState& state, std::chrono::steady_clock::time_point now);

// Takes the pending request, leaving none, and says whether it was fresh: its
// age in whole seconds is at most 29. Each menu choice allows one print.
bool take_fresh_print_request(AppState& state, std::chrono::steady_clock::time_point now);

}  // namespace lumvar
