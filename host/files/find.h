#pragma once

#include <cstddef>
#include <string>

#include "core/app_state.h"
#include "files/records.h"

namespace lumvar {

// Hits one search collects at most.
inline constexpr std::size_t MAX_FIND_MATCHES = 2000;

// The Markdown files of every added folder whose path relative to that folder
// contains `query`, ignoring case, in the order the tree shows them. Never
// fails: unreadable folders are counted in skipped_dirs.
FindResult find_files(const AppState& state, const std::string& query);

// Walks `folder`, at `level` below the added folder `root`, depth first in
// sorted order, extending `result` in place. `lowered_query` is already
// lower-cased; an empty one matches every Markdown file.
void walk_find(const std::string& folder, const std::string& root, int level, const std::string& lowered_query,
               FindResult& result);

}  // namespace lumvar
