#include "store/app_data.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/fd.h"
#include "core/os_error.h"
#include "files/text_form.h"
#include "store/data_dir.h"

namespace lumvar {
namespace {

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// mkdir -p: 0 or the errno of the first step that failed. Mode 0777 leaves
// the final bits to the user's umask.
int create_directories(const std::string& folder) {
  if (folder == "/" || ::mkdir(folder.c_str(), 0777) == 0) return 0;
  if (errno == EEXIST) return is_directory(folder) ? 0 : EEXIST;
  if (errno != ENOENT) return errno;
  if (const int error = create_directories(parent_of(folder))) return error;
  if (::mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && is_directory(folder))) return 0;
  return errno;
}

// The whole file; no value when it does not exist; else the errno.
Result<std::optional<std::string>, int> read_data_bytes(const std::string& path) {
  const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) return std::optional<std::string>();
    return fail(errno);
  }
  Result<std::string, int> bytes = read_to_end(file, kLoadCeiling);
  if (!bytes) return fail(bytes.error());
  if (bytes.value().size() > kLoadCeiling) return fail(EFBIG);
  return std::optional<std::string>(std::move(bytes).value());
}

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

// A name for one save's temporary file that no other save, in this process
// or another, is using: two Lumvar processes may save the same file at once.
std::string unique_temporary(const std::string& path) {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t noise = 0;
  if (::getrandom(&noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) noise = 0;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%d.%llu.%08llx.tmp", static_cast<int>(::getpid()),
                static_cast<unsigned long long>(counter.fetch_add(1)),
                static_cast<unsigned long long>(noise & 0xffffffffU));
  return path + suffix;
}

int write_and_sync(int fd, std::string_view text) {
  if (const int error = write_all(fd, text)) return error;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// Writes `text` to a new file in `folder`, flushed to disk, and gives it a
// name of its own that nothing else uses; returns that name in `temporary`.
// The file is written before it has a name (O_TMPFILE) where the file system
// allows, so a save killed half-way leaves nothing behind. O_EXCL on a fresh
// name means a link planted there is never followed into a file the user owns.
int write_temporary(const std::string& folder, const std::string& path, std::string_view text, std::string& temporary) {
  Fd anonymous(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (anonymous) {
    if (const int error = write_and_sync(anonymous.get(), text)) return error;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", anonymous.get());
    for (int attempt = 0; attempt < 8; ++attempt) {
      temporary = unique_temporary(path);
      if (::linkat(AT_FDCWD, self, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) return anonymous.close();
      if (errno != EEXIST) break;
    }
    // No /proc, say: fall back to a named file from the start.
  }
  for (int attempt = 0;; ++attempt) {
    temporary = unique_temporary(path);
    Fd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file && errno == EEXIST && attempt < 8) continue;
    if (!file) {
      const int error = errno;
      temporary.clear();
      return error;
    }
    if (const int error = write_and_sync(file.get(), text)) return error;
    return file.close();
  }
}

// Makes the rename itself durable. The new content is already in place when
// this runs, so a failure is only reported on standard error.
void sync_folder(const std::string& folder) {
  const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir && ::fsync(dir.get()) == 0) return;
  // Some file systems cannot sync a folder at all; nothing is wrong then.
  if (errno == EINVAL) return;
  (void)std::fprintf(stderr, "[lumvar] could not flush %s: %s\n", folder.c_str(), os_error_text(errno).c_str());
}

struct LoadFailure {
  std::string description;
  // The file itself cannot be read as text (not merely the moment is bad),
  // so reading it again will not help.
  bool about_the_file;
};

// The data file's text; no value when it does not exist.
Result<std::optional<std::string>, LoadFailure> read_data_file(const std::string& path) {
  auto bytes = read_data_bytes(path);
  if (!bytes) {
    const int error = bytes.error();
    const bool about_the_file =
        error == EISDIR || error == EFBIG || error == EACCES || error == EPERM || error == ELOOP;
    return fail(LoadFailure{os_error_text(error), about_the_file});
  }
  if (const std::optional<std::string>& text = bytes.value(); text && !is_valid_utf8(*text)) {
    return fail(LoadFailure{"stream did not contain valid UTF-8", true});
  }
  return std::move(bytes).value();
}

// Whether `text` is one whole JSON object. Only accepted, never built, so a
// deeply nested text costs no recursion.
bool is_json_object(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string::npos && text[first] == '{' && nlohmann::json::accept(text);
}

// Renames the file at `path` to the first free name of "<path>.unreadable",
// "<path>.unreadable.2", ...; never replaces anything already there.
Result<std::string> keep_aside(const std::string& path) {
  for (int n = 1; n <= 100; ++n) {
    const std::string target = path + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n));
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    if (errno != EINVAL) return fail(os_error_text(errno));
    // The file system cannot rename without replacing: look first.
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    return fail(os_error_text(errno));
  }
  return fail("too many unreadable copies are kept already");
}

}  // namespace

Result<std::string> app_data_file(const std::string& name) {
  auto folder = app_data_directory();
  if (!folder) return fail(std::move(folder).error());
  return folder.value() + "/" + name;
}

Result<std::optional<std::string>> load_app_data(const std::string& name) {
  auto path = app_data_file(name);
  if (!path) return fail(std::move(path).error());
  auto loaded = read_data_file(path.value());
  if (!loaded) return fail("Failed to load " + name + ": " + loaded.error().description);
  return std::move(loaded).value();
}

Result<std::optional<std::string>> load_app_data_keeping_unreadable(const std::string& name) {
  auto path = app_data_file(name);
  if (!path) return fail(std::move(path).error());
  auto loaded = read_data_file(path.value());
  if (loaded) {
    const std::optional<std::string>& text = loaded.value();
    const bool object = !text || is_json_object(*text);
    if (!object) loaded = fail(LoadFailure{"the text is not a JSON object", true});
  }
  if (loaded) return std::move(loaded).value();
  const std::string failed = "Failed to load " + name + ": " + loaded.error().description;
  if (!loaded.error().about_the_file) return fail(failed);
  Result<std::string> kept = keep_aside(path.value());
  if (!kept) return fail(failed + "; it could not be kept aside: " + kept.error());
  return fail(failed + ". The file was kept as " + text_form(kept.value()));
}

Status<> save_app_data(const std::string& name, std::string_view text, std::size_t limit) {
  if (text.size() > limit) return fail(name + " data is too large");
  auto path = app_data_file(name);
  if (!path) return fail(std::move(path).error());
  const std::string folder = parent_of(path.value());
  if (const int error = create_directories(folder)) {
    return fail("Failed to create app data directory: " + os_error_text(error));
  }
  std::string temporary;
  int error = write_temporary(folder, path.value(), text, temporary);
  if (error == 0 && ::rename(temporary.c_str(), path.value().c_str()) != 0) error = errno;
  if (error != 0) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return fail("Failed to save " + name + ": " + os_error_text(error));
  }
  sync_folder(folder);
  return Done{};
}

}  // namespace lumvar
