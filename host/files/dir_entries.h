#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/fd.h"
#include "core/result.h"

namespace lumvar {

// The deepest level any walk reads; the folder a walk starts from is level 0.
inline constexpr int MAX_WALK_DEPTH = 16;

// An entry's own type: a symbolic link is never a folder or a file here, so
// walks built on this never follow links. Unknown means the type could not be
// read.
enum class EntryKind { Folder, File, Other, Unknown };

struct DirEntry {
  std::string name;
  EntryKind kind;
};

// Opens a folder for reading its entries; the errno on failure.
Result<Fd, int> open_folder(const std::string& path);
// Opens the folder `name` inside the open folder `parent` without following a
// link in its place (the walk saw a folder there, not a link to one).
Result<Fd, int> open_folder_at(int parent, const std::string& name);

// The entries of an open folder in the order the system returns them,
// without "." and "..". Fails only when nothing at all could be read.
Result<std::vector<DirEntry>, int> read_entries(int folder_fd);

// An open folder together with its entries, for walks that go on to open
// what lies inside it.
struct OpenFolder {
  Fd fd;
  std::vector<DirEntry> entries;
};

// Opens and reads a folder by path, or the folder `name` inside an open one.
Result<OpenFolder, int> read_folder(const std::string& path);
Result<OpenFolder, int> read_folder_at(int parent, const std::string& name);

bool contains_entry(const std::vector<DirEntry>& entries, std::string_view name);

// Names every walk passes over: hidden names and "node_modules".
bool is_skipped_name(std::string_view name);

// Orders entries by name lower-cased in ASCII only, comparing bytes, a prefix
// first; stable, so names differing only in case keep the system's order.
void sort_entries(std::vector<DirEntry>& entries);

}  // namespace lumvar
