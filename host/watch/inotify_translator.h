#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "watch/fs_event.h"

namespace lumvar {

// Turns the records read from an inotify descriptor into events and error
// descriptions. Knows which folder each watch descriptor stands for, and pairs
// the two halves of a rename by their cookie so a rename inside the watched
// folders becomes one event naming both paths.
class InotifyTranslator {
 public:
  void watch(int descriptor, std::string folder);
  // Records of a descriptor the watcher removed itself are not reported.
  void forget(int descriptor);

  // `bytes` holds whole records, as read() returns them. A moved-from record
  // whose partner is not among them is reported on its own.
  void translate(std::string_view bytes, WatchBatch& out);

 private:
  struct MovedFrom {
    std::uint32_t cookie;
    std::string path;
  };
  void translate_record(int descriptor, std::uint32_t mask, std::uint32_t cookie, std::string_view name,
                        WatchBatch& out);
  void moved_to(std::uint32_t cookie, std::string path, WatchBatch& out);
  void release_moved_from(WatchBatch& out);

  std::map<int, std::string> folders_;
  std::optional<MovedFrom> moved_from_;
};

}  // namespace lumvar
