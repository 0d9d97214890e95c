#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"

namespace lumvar {

// The records the file commands return. Every string member holds a text form
// (valid UTF-8); to_json writes the members in their documented order.

// One folder or file.
struct NodeEntry {
  std::string path;
  std::string name;
};

// One listed folder: subfolders and Markdown files in listing order.
struct DirListing {
  std::vector<NodeEntry> dirs;
  std::vector<NodeEntry> files;
  bool truncated = false;
};

// What a dropped or handed-over path is: "dir", "markdown", "other", "missing".
struct PathClass {
  std::string path;
  std::string kind;
};

// One search hit: the file, its path relative to the added folder it was found
// in, and that folder.
struct MatchEntry {
  std::string path;
  std::string rel;
  std::string root;
};

struct FindResult {
  std::vector<MatchEntry> matches;
  bool truncated = false;
  std::uint32_t skipped_dirs = 0;
};

// A whole document; `size` is the length the file system reported just before
// the read.
struct FileContent {
  std::string path;
  std::string content;
  std::uint64_t size = 0;
};

Json to_json(const NodeEntry& entry);
Json to_json(const DirListing& listing);
Json to_json(const PathClass& path_class);
Json to_json(const MatchEntry& match);
Json to_json(const FindResult& result);
Json to_json(const FileContent& file);
// The same, taking the text over instead of copying it: a document can be megabytes.
Json to_json(FileContent&& file);

}  // namespace lumvar
