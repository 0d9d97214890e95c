#pragma once

#include <cstddef>
#include <string>

#include "core/app_state.h"
#include "core/result.h"
#include "files/records.h"

namespace lumvar {

// Folders plus files one listing returns at most.
inline constexpr std::size_t MAX_LIST_ENTRIES = 500;
// Entries all subfolder checks of one listing may visit together.
inline constexpr std::size_t LIST_VISIT_BUDGET = 20000;
// Entries one subfolder check may visit at most.
inline constexpr std::size_t SUBTREE_VISIT_BUDGET = 2000;

// One folder of the tree: its subfolders and Markdown files, sorted and capped.
// With `hide_empty`, subfolders known to hold no Markdown are left out, within
// a fixed amount of work however large the tree below is.
Result<DirListing, std::string> list_dir(const AppState& state, const std::string& path, bool hide_empty);

}  // namespace lumvar
