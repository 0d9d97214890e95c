#pragma once

#include <cstddef>
#include <string>

namespace lumvar {

// Whether a folder holds Markdown anywhere below it: Absent (none), Present
// (one was found), Undecided (the walk gave up before knowing).
enum class SubtreeVerdict { Absent, Present, Undecided };

// Looks for a Markdown file below `folder`, which sits at level `depth`.
// Every entry visited, hidden or not, costs one unit of `budget`, which the
// caller lends and gets back reduced; a folder's files are seen before any of
// its subfolders, and the walk stops at the first Markdown file. Links are
// never followed; hidden, "node_modules" and tagged cache folders are skipped.
SubtreeVerdict subtree_has_markdown(const std::string& folder, int depth, std::size_t& budget);

}  // namespace lumvar
