#include "store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/app_info.h"

namespace lumvar {
namespace {

std::string env_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// $HOME first, as every XDG-aware program does; the password database only
// when the variable is missing (a stripped environment under a service).
std::string home_directory() {
  std::string home = env_value("HOME");
  if (!home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "";
}

// "/a//b/" and "/a/b" name the same folder; callers join names onto it.
std::string clean(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
  return normal.string();
}

}  // namespace

Result<std::string> app_data_directory() {
  const std::string overridden = env_value("LUMVAR_DATA_DIR");
  if (!overridden.empty()) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(overridden, error);
    if (error) return fail("Cannot resolve app data directory: " + error.message());
    return clean(absolute);
  }
  // The XDG rules say a relative value is invalid and must be ignored.
  const std::string xdg = env_value("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return clean(std::filesystem::path(xdg) / kApplicationId);
  const std::string home = home_directory();
  if (home.empty() || home.front() != '/') {
    return fail("Cannot resolve app data directory: no home directory is known for this user");
  }
  return clean(std::filesystem::path(home) / ".local/share" / kApplicationId);
}

}  // namespace lumvar
