/*
 * Turns the file records into JSON objects through overloads of to_json, with lists going through
 * array_of, which picks the overload for their element type. The string keys form the reply's
 * format, so renaming a field need not change them, while renaming a key changes what the receiver
 * sees.
 */
#include "files/records.h"

#include <utility>

namespace lumvar {
namespace {

template <typename T>
Json array_of(const std::vector<T>& items) {
  // Starting from an explicit array makes an empty list come out as an empty array.
  Json out = Json::array();
  for (const T& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace

Json to_json(const NodeEntry& entry) {
  Json out = Json::object();
  out["path"] = entry.path;
  out["name"] = entry.name;
  return out;
}

Json to_json(const DirListing& listing) {
  Json out = Json::object();
  out["dirs"] = array_of(listing.dirs);
  out["files"] = array_of(listing.files);
  out["truncated"] = listing.truncated;
  return out;
}

Json to_json(const PathClass& path_class) {
  Json out = Json::object();
  out["path"] = path_class.path;
  out["kind"] = path_class.kind;
  return out;
}

Json to_json(const MatchEntry& match) {
  Json out = Json::object();
  out["path"] = match.path;
  out["rel"] = match.rel;
  out["root"] = match.root;
  return out;
}

Json to_json(const FindResult& result) {
  Json out = Json::object();
  out["matches"] = array_of(result.matches);
  out["truncated"] = result.truncated;
  out["skippedDirs"] = result.skipped_dirs;
  return out;
}

Json to_json(const FileContent& file) {
  Json out = Json::object();
  out["path"] = file.path;
  out["content"] = file.content;
  out["size"] = file.size;
  return out;
}

// Leaves the path and content of `file` moved from, so the caller must not rely on them
// afterwards.
Json to_json(FileContent&& file) {
  Json out = Json::object();
  out["path"] = std::move(file.path);
  out["content"] = std::move(file.content);
  out["size"] = file.size;
  return out;
}

}  // namespace lumvar
