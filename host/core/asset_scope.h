#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/guarded.h"

namespace lumvar {

// True when `path` is `folder` or lies below it, compared by whole path
// components ("/a/bc" is not inside "/a/b"). Both must be absolute and
// canonical; "/" contains every absolute path.
bool path_within(std::string_view path, std::string_view folder);

// Folders whose files the local-image scheme may serve. Folders are only ever
// added while the app runs: removing a root does not narrow the scope, so an
// image already shown keeps loading the same way until restart.
class AssetScope {
 public:
  void allow(const std::string& canonical_folder);
  bool allows(std::string_view canonical_path) const;

 private:
  Guarded<std::vector<std::string>> folders_;
};

}  // namespace lumvar
