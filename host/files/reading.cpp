#include "files/reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <thread>

#include "core/fd.h"
#include "core/os_error.h"
#include "files/markdown.h"
#include "files/paths.h"
#include "files/roots.h"
#include "files/text_form.h"

namespace lumvar {
namespace {

ErrorInfo read_failed(const std::string& detail) {
  return ErrorInfo::make("readFailed", "Failed to read file: " + detail).with_param("detail", detail);
}

ErrorInfo too_large(std::uint64_t bytes) {
  const std::string size = size_in_mib(bytes);
  const std::string max = "8";
  return ErrorInfo::make("fileTooLarge", "File is too large (" + size + " MB, over the " + max + " MB limit)")
      .with_param("sizeMb", size)
      .with_param("maxMb", max);
}

// Reads the file whole, but never more than one byte past the cap: a file that
// grows after its size was taken, or a device file named like a document,
// cannot make the host read without end. O_NONBLOCK keeps a FIFO from
// holding the event loop until some writer appears.
//
// A folder on the way could be swapped for a link between the scope check and
// the open, so the file actually opened is checked against the scope again;
// EXDEV stands for "it lies elsewhere".
Result<std::string, int> read_capped(const AppState& state, const std::string& path) {
  const Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return fail(errno);
  if (!in_roots(state, opened_path(file.get()))) return fail(EXDEV);
  return read_to_end(file, static_cast<std::size_t>(MAX_DOCUMENT_BYTES));
}

// One attempt. Empty optional: the file is missing (at its metadata or at the
// read) and `missing` holds why; the caller tries again.
std::optional<Result<FileContent, ErrorInfo>> attempt(const AppState& state, const std::string& canonical,
                                                      std::string& missing) {
  struct stat info {};
  if (stat(canonical.c_str(), &info) != 0) {
    missing = os_error_text(errno);
    return std::nullopt;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > MAX_DOCUMENT_BYTES) return fail(too_large(size));
  Result<std::string, int> bytes = read_capped(state, canonical);
  if (!bytes && bytes.error() == EXDEV) return fail(ErrorInfo::make("unknown", kOutsideTheFolders));
  if (!bytes && bytes.error() == ENOENT) {
    missing = os_error_text(ENOENT);
    return std::nullopt;
  }
  if (!bytes) return fail(read_failed(os_error_text(bytes.error())));
  std::string& content = bytes.value();
  if (content.size() > MAX_DOCUMENT_BYTES) return fail(too_large(content.size()));
  if (!is_valid_utf8(content)) return fail(read_failed("stream did not contain valid UTF-8"));
  return FileContent{text_form(canonical), std::move(content), size};
}

}  // namespace

std::string size_in_mib(std::uint64_t bytes) {
  char buffer[64];
  const double mib = static_cast<double>(bytes) / 1048576.0;
  auto* const end = std::to_chars(buffer, buffer + sizeof buffer, mib, std::chars_format::fixed, 1).ptr;
  return {buffer, end};
}

Result<FileContent, ErrorInfo> read_markdown_file(const AppState& state, const std::string& path, ReadRetry retry) {
  Result<std::string, std::string> canonical = ensure_in_roots(state, path);
  if (!canonical) return fail(ErrorInfo::make("unknown", canonical.error()));
  if (!is_markdown(canonical.value())) {
    return fail(ErrorInfo::make("notMarkdown", "Only Markdown files can be displayed"));
  }
  return read_document(state, canonical.value(), retry);
}

Result<FileContent, ErrorInfo> read_document(const AppState& state, const std::string& canonical, ReadRetry retry) {
  std::string missing;
  for (int attempt_number = 0; attempt_number < READ_ATTEMPTS; ++attempt_number) {
    if (attempt_number > 0) {
      if (retry.pause != nullptr) {
        retry.pause(retry.context);
      } else {
        std::this_thread::sleep_for(READ_RETRY_DELAY);
      }
    }
    std::optional<Result<FileContent, ErrorInfo>> outcome = attempt(state, canonical, missing);
    if (outcome) return std::move(*outcome);
  }
  return fail(read_failed(missing));
}

bool stat_file(const AppState& state, const std::string& path) {
  const Result<std::string, int> canonical = canonicalize(path);
  if (!canonical || !in_roots(state, canonical.value())) return false;
  struct stat info {};
  return stat(canonical.value().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace lumvar
