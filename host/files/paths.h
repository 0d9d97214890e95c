#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace lumvar {

// The absolute path with every symbolic link, "." and ".." resolved, or the
// errno of the failure. A path that does not exist fails (ENOENT); a path
// holding a NUL byte fails with EINVAL rather than being cut short.
Result<std::string, int> canonicalize(const std::string& path);

// Where an absolute path that does not resolve would be: its deepest
// existing ancestor resolved, then the rest as written (empty components
// dropped). The rest may not climb with ".." or "." (there is no folder there
// to climb from), so such a path has no place; nor has a relative one.
std::optional<std::string> would_be_canonical(const std::string& path);

// The path of the file an open descriptor refers to, as the kernel sees it
// now (" (deleted)" appended once it has no name left); empty when unknown.
std::string opened_path(int fd);

// The last component, ignoring trailing slashes; "/" (no last component)
// gives "/", the whole path.
std::string_view last_component(std::string_view path);

// `folder` joined with one entry name; "/" joined with "a" is "/a".
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace lumvar
