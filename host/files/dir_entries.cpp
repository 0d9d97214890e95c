/*
 * Lists folders through file descriptors and offers the name rules for filtering and ordering the
 * result. A folder is opened by path or relative to an open parent, then read to its end, and the
 * descriptor is handed back with the entries so that subfolders can be opened from it. Errors
 * travel as errno values. Entries come in the file system's order until sort_entries is called.
 */
#include "files/dir_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumvar {
namespace {

EntryKind kind_from_mode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISREG(mode)) return EntryKind::File;
  return EntryKind::Other;
}

// Uses the type stored in the entry when there is one, which saves a system call per name.
// Symbolic links fall to the default case and count as Other, whatever they point to.
EntryKind kind_of(int folder_fd, const char* name, unsigned char type) {
  switch (type) {
    case DT_DIR:
      return EntryKind::Folder;
    case DT_REG:
      return EntryKind::File;
    case DT_UNKNOWN: {
      // Some file systems leave the type out of the entry; ask without
      // following a link.
      struct stat info {};
      if (fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Unknown;
      return kind_from_mode(info.st_mode);
    }
    default:
      return EntryKind::Other;
  }
}

// Matches exactly "." and ".."; names such as ".git" or "..." pass through.
bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Works on unsigned bytes, so the bytes of non-ASCII UTF-8 letters compare above ASCII instead of
// as negative numbers. Those letters are not case-folded.
unsigned char ascii_lower(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

bool name_less(const DirEntry& a, const DirEntry& b) {
  const std::size_t common = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = ascii_lower(a.name[i]);
    const unsigned char y = ascii_lower(b.name[i]);
    if (x != y) return x < y;
  }
  // When one name is the start of the other, the shorter comes first: "Note" before "note2".
  // "A.md" and "a.md" compare equal here.
  return a.name.size() < b.name.size();
}

}  // namespace

// Follows a link in the last component, unlike open_folder_at. O_DIRECTORY makes the open fail for
// anything that is not a folder.
Result<Fd, int> open_folder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  return Fd(fd);
}

// The name is resolved against the parent descriptor, so renaming the parent does not matter.
// O_NOFOLLOW refuses a link, which keeps a walk from leaving the tree or going round in circles
// through one.
Result<Fd, int> open_folder_at(int parent, const std::string& name) {
  const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  return Fd(fd);
}

// Reads on from the descriptor's current position, so a second call on the same descriptor does
// not start over.
Result<std::vector<DirEntry>, int> read_entries(int folder_fd) {
  // getdents64 straight into one buffer: a walk over a large tree spends most
  // of its time here, and this keeps it to one system call per 32 KiB of
  // entries with no per-folder allocation by the C library.
  alignas(struct dirent64) char buffer[32768];
  std::vector<DirEntry> entries;
  bool read_any = false;
  for (;;) {
    const ssize_t got = getdents64(folder_fd, buffer, sizeof buffer);
    if (got < 0) {
      // Only a failure on the very first read is an error. Later ones end the loop and the caller
      // gets a partial list with no sign of it.
      if (!read_any) return fail(errno);
      break;  // what was read stands; the rest is dropped
    }
    if (got == 0) break;
    read_any = true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      // Records vary in length, so the step comes from the record itself. It is taken before the
      // continue below, which would otherwise loop on the same entry forever.
      at += entry->d_reclen;
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      entries.push_back({entry->d_name, kind_of(folder_fd, entry->d_name, entry->d_type)});
    }
  }
  return entries;
}

namespace {

// An open that failed passes its errno straight through, which lets both callers hand over their
// result unchecked.
Result<OpenFolder, int> read_opened(Result<Fd, int> opened) {
  if (!opened) return fail(opened.error());
  Result<std::vector<DirEntry>, int> entries = read_entries(opened.value().get());
  if (!entries) return fail(entries.error());
  return OpenFolder{std::move(opened).value(), std::move(entries).value()};
}

}  // namespace

Result<OpenFolder, int> read_folder(const std::string& path) { return read_opened(open_folder(path)); }

Result<OpenFolder, int> read_folder_at(int parent, const std::string& name) {
  return read_opened(open_folder_at(parent, name));
}

// A linear search for the exact bytes: case matters here, though it does not in the sort order.
bool contains_entry(const std::vector<DirEntry>& entries, std::string_view name) {
  return std::ranges::find(entries, name, &DirEntry::name) != entries.end();
}

// Skips every name that starts with a dot, and node_modules only in exactly this spelling.
bool is_skipped_name(std::string_view name) { return name.starts_with('.') || name == "node_modules"; }

// Names that differ only in ASCII case compare equal, so the stable sort leaves them in the order
// they were read.
void sort_entries(std::vector<DirEntry>& entries) { std::ranges::stable_sort(entries, name_less); }

}  // namespace lumvar
