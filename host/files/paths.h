#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace lumvar {

// The absolute path with every symbolic link, "." and ".." resolved, or the
// errno of the failure. A path that does not exist fails (ENOENT); a path
// holding a NUL byte fails with EINVAL rather than being cut short.
Result<std::string, int> canonicalize(const std::string& path);

// The last component, ignoring trailing slashes; "/" (no last component)
// gives "/", the whole path.
std::string_view last_component(std::string_view path);

// `folder` joined with one entry name; "/" joined with "a" is "/a".
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace lumvar
