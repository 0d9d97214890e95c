#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lumvar::testing {

// A real folder tree in a fresh temporary directory, removed with everything
// in it (unreadable parts included) when the test ends. The root is
// canonical and open to every user, so an unprivileged child can walk it.
class TempTree {
 public:
  TempTree() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lumvar-files-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(pattern.c_str(), nullptr), &std::free);
    root_ = real.get();
    chmod(root_.c_str(), 0755);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree() { remove_all(root_); }

  const std::string& root() const { return root_; }
  std::string path(std::string_view rel) const { return rel.empty() ? root_ : root_ + "/" + std::string(rel); }

  // Creates the folder and its missing parents.
  std::string dir(std::string_view rel) {
    const std::string full = path(rel);
    for (std::size_t at = root_.size() + 1; at <= full.size(); ++at) {
      if (at == full.size() || full[at] == '/') mkdir(full.substr(0, at).c_str(), 0755);
    }
    return full;
  }

  // Creates or replaces a file, creating its folder first.
  std::string file(std::string_view rel, std::string_view content = "") {
    const auto slash = rel.rfind('/');
    if (slash != std::string_view::npos) dir(rel.substr(0, slash));
    const std::string full = path(rel);
    const int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
      if (wrote <= 0) std::abort();
      done += static_cast<std::size_t>(wrote);
    }
    close(fd);
    return full;
  }

  std::string link(std::string_view rel, const std::string& target) {
    const std::string full = path(rel);
    if (symlink(target.c_str(), full.c_str()) != 0) std::abort();
    return full;
  }

 private:
  static void remove_all(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
      unlink(path.c_str());
      return;
    }
    chmod(path.c_str(), 0700);
    if (DIR* folder = opendir(path.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") remove_all(path + "/" + std::string(name));
      }
      closedir(folder);
    }
    rmdir(path.c_str());
  }

  std::string root_;
};

// Runs `body` in a forked child without the privileges to override file
// permissions (as "nobody" when the tests run as root) and returns the text it
// produced, or a text saying the child failed. Lets permission tests run for
// real under any user.
inline std::string run_unprivileged(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "<pipe failed>";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const std::string text = body();
    const bool written = write(pipe_fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(written ? 0 : 3);
  }
  close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "<child failed>";
  }
  return out;
}

}  // namespace lumvar::testing
