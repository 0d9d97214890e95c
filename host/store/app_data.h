#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace lumvar {

inline constexpr const char* kSessionFile = "session.json";
inline constexpr const char* kSettingsFile = "settings.json";
inline constexpr std::size_t kSessionLimit = 1048576;
inline constexpr std::size_t kSettingsLimit = 65536;

// Files bigger than this are refused on load: nothing the host writes comes
// near it, and reading an arbitrarily large file into memory could take the
// whole process down.
inline constexpr std::size_t kLoadCeiling = std::size_t{16} * 1048576;

// The data directory joined with `name`, or why the directory is unknown.
Result<std::string> app_data_file(const std::string& name);

// The file's text; no value when the file does not exist; an error text when
// it cannot be read or is not valid UTF-8.
Result<std::optional<std::string>> load_app_data(const std::string& name);

// Replaces the file with `text` so that it is at every moment either the old
// or the new complete content, also across a crash or power loss: the text
// goes to "<name>.tmp", is flushed to disk, renamed over the file, and the
// folder is flushed. Texts longer than `limit` bytes are refused untouched.
Status<> save_app_data(const std::string& name, std::string_view text, std::size_t limit);

}  // namespace lumvar
