#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/error_info.h"
#include "core/result.h"
#include "files/records.h"

namespace lumvar {

// Largest document returned; a file of exactly this size still is.
inline constexpr std::uint64_t MAX_DOCUMENT_BYTES = 8ULL * 1024 * 1024;
// Attempts before a missing file is reported, and the pause before each retry:
// an editor replacing a file may leave it missing for a moment.
inline constexpr int READ_ATTEMPTS = 3;
inline constexpr std::chrono::milliseconds READ_RETRY_DELAY{60};

// What a read does before each retry: sleep READ_RETRY_DELAY. Tests pass
// their own to count the retries instead of timing the read.
using RetryPause = void (*)(void* context);
struct ReadRetry {
  RetryPause pause = nullptr;  // null: sleep
  void* context = nullptr;
};

// The whole text of a Markdown file inside the added folders, or an ErrorInfo
// with code "unknown", "notMarkdown", "readFailed" or "fileTooLarge".
Result<FileContent, ErrorInfo> read_markdown_file(const AppState& state, const std::string& path, ReadRetry retry = {});

// The attempts of a read, for a canonical path already checked: a missing
// file is tried READ_ATTEMPTS times with READ_RETRY_DELAY between; every
// other failure ends the read at once. The file opened is checked against the
// added folders again ("unknown"), since the path may have changed since.
Result<FileContent, ErrorInfo> read_document(const AppState& state, const std::string& canonical, ReadRetry retry = {});

// Whether `path` resolves to a regular file inside the added folders, of any
// extension. Never fails.
bool stat_file(const AppState& state, const std::string& path);

// "8.0" for 8,388,609 bytes: the size in MiB with exactly one decimal,
// independent of the process locale.
std::string size_in_mib(std::uint64_t bytes);

}  // namespace lumvar
