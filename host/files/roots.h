#pragma once

#include <string>

#include "core/app_state.h"
#include "core/asset_scope.h"
#include "core/result.h"
#include "files/records.h"

namespace lumvar {

// The entry for a folder or file at a canonical path: its text form and the
// text form of its last component ("/" names itself).
NodeEntry node_entry(const std::string& canonical_path);

// Adds a folder as a root (once) and lets the local-image scheme serve it.
// Folders inside or around an existing root are roots of their own.
Result<NodeEntry, std::string> add_root(AppState& state, AssetScope& assets, const std::string& path);

// Removes every root whose text form is `path` byte for byte; no
// canonicalising, so "/a/b/" does not remove "/a/b". The asset scope stays.
void remove_root(AppState& state, const std::string& path);

inline constexpr const char* kOutsideTheFolders = "Path is outside the added folders";

// The canonical form of `path` when it lies in an added folder, else the
// scope error text every path-taking command reports.
Result<std::string, std::string> ensure_in_roots(const AppState& state, const std::string& path);

// Whether `path`, taken as it is, equals a root or lies below one, comparing
// whole components.
bool in_roots(const AppState& state, const std::string& path);

}  // namespace lumvar
