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

// load_app_data for the page, which replaces a file it could not read with
// its defaults on the next save: a file that cannot be read as a JSON object
// (not UTF-8, not JSON, a folder, too large, not readable) is first renamed to
// "<name>.unreadable" (".unreadable.2" and so on when that is taken) so that
// nothing it held is lost, and the error names where it went.
Result<std::optional<std::string>> load_app_data_keeping_unreadable(const std::string& name);

// Replaces the file with `text` so that it is at every moment either the old
// or the new complete content, also across a crash or power loss and with
// other processes saving the same file at once: the text goes to a temporary
// file of this save's own, is flushed to disk, renamed over the file, and the
// folder is flushed. Texts longer than `limit` bytes are refused untouched.
Status<> save_app_data(const std::string& name, std::string_view text, std::size_t limit);

}  // namespace lumvar
