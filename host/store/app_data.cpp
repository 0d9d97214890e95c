#include "store/app_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
Result<std::optional<std::string>, int> read_data_file(const std::string& path) {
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

// Writes a fresh file at `path` and flushes it to disk. Whatever stood at
// that name before is removed first rather than opened, so a link planted
// there never leads the write into a file the user owns.
int write_synced(const std::string& path, std::string_view text) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != EISDIR) return errno;
  Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file) return errno;
  if (const int error = write_all(file.get(), text)) return error;
  if (::fsync(file.get()) != 0) return errno;
  return file.close();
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

}  // namespace

Result<std::string> app_data_file(const std::string& name) {
  auto folder = app_data_directory();
  if (!folder) return fail(std::move(folder).error());
  return folder.value() + "/" + name;
}

Result<std::optional<std::string>> load_app_data(const std::string& name) {
  auto path = app_data_file(name);
  if (!path) return fail(std::move(path).error());
  auto bytes = read_data_file(path.value());
  if (!bytes) return fail("Failed to load " + name + ": " + os_error_text(bytes.error()));
  if (bytes.value() && !is_valid_utf8(*bytes.value())) {
    return fail("Failed to load " + name + ": stream did not contain valid UTF-8");
  }
  return std::move(bytes).value();
}

Status<> save_app_data(const std::string& name, std::string_view text, std::size_t limit) {
  if (text.size() > limit) return fail(name + " data is too large");
  auto path = app_data_file(name);
  if (!path) return fail(std::move(path).error());
  const std::string folder = parent_of(path.value());
  if (const int error = create_directories(folder)) {
    return fail("Failed to create app data directory: " + os_error_text(error));
  }
  const std::string temporary = path.value() + ".tmp";
  int error = write_synced(temporary, text);
  if (error == 0 && ::rename(temporary.c_str(), path.value().c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return fail("Failed to save " + name + ": " + os_error_text(error));
  }
  sync_folder(folder);
  return Done{};
}

}  // namespace lumvar
