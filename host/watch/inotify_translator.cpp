#include "watch/inotify_translator.h"

#include <sys/inotify.h>

#include <cassert>
#include <cstring>

#include "files/paths.h"

namespace lumvar {

void InotifyTranslator::watch(int descriptor, std::string folder) { folders_[descriptor] = std::move(folder); }

void InotifyTranslator::forget(int descriptor) { folders_.erase(descriptor); }

void InotifyTranslator::translate(std::string_view bytes, WatchBatch& out) {
  while (bytes.size() >= sizeof(inotify_event)) {
    inotify_event header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    const std::size_t size = sizeof header + header.len;
    assert(size <= bytes.size());
    if (size > bytes.size()) break;
    // The name is padded with NULs up to `len`.
    const std::string_view padded = bytes.substr(sizeof header, header.len);
    const std::string_view name = padded.substr(0, padded.find('\0'));
    translate_record(header.wd, header.mask, header.cookie, name, out);
    bytes.remove_prefix(size);
  }
  release_moved_from(out);
}

void InotifyTranslator::translate_record(int descriptor, std::uint32_t mask, std::uint32_t cookie,
                                         std::string_view name, WatchBatch& out) {
  const std::uint32_t kind = mask & ~static_cast<std::uint32_t>(IN_ISDIR);
  const bool folder_entry = (mask & IN_ISDIR) != 0 && !name.empty();
  if (kind != IN_MOVED_TO) release_moved_from(out);
  if (kind == IN_Q_OVERFLOW) {
    // The kernel's queue overflowed: events were dropped and there is no
    // telling which files they concerned. The watcher decides what to do.
    out.events.push_back({FsEventKind::QueueOverflow, {}});
    return;
  }
  const auto folder = folders_.find(descriptor);
  // A record for a watch already dropped by the kernel; nothing to report.
  if (folder == folders_.end()) return;
  std::string path = name.empty() ? folder->second : join_path(folder->second, name);
  const auto report = [&](FsEventKind reported) { out.events.push_back({reported, {std::move(path)}, folder_entry}); };
  switch (kind) {
    // The content or the attributes of an entry changed.
    case IN_MODIFY:
      report(FsEventKind::DataModified);
      break;
    case IN_ATTRIB:
      report(FsEventKind::MetadataModified);
      break;
    case IN_CLOSE_WRITE:
      report(FsEventKind::WriteClosed);
      break;
    // An entry appeared or went away under its name.
    case IN_CREATE:
      report(FsEventKind::Created);
      break;
    case IN_DELETE:
      report(FsEventKind::Removed);
      break;
    // Renames: the first half is held until its partner shows up.
    case IN_MOVED_FROM:
      moved_from_ = MovedFrom{cookie, std::move(path), folder_entry};
      break;
    case IN_MOVED_TO:
      moved_to(cookie, std::move(path), folder_entry, out);
      break;
    // The watched folder itself is gone. Its files' own records have come
    // (or will not come at all); report the folder under its own path.
    case IN_DELETE_SELF:
    case IN_MOVE_SELF:
    case IN_UNMOUNT:
      report(FsEventKind::FolderGone);
      break;
    // The kernel dropped the watch; later records cannot name this folder.
    case IN_IGNORED:
      folders_.erase(folder);
      break;
    // Never subscribed to, so never delivered.
    case IN_ACCESS:
    case IN_OPEN:
    case IN_CLOSE_NOWRITE:
    default:
      assert(!"inotify delivered an event kind that was not asked for");
      break;
  }
}

void InotifyTranslator::moved_to(std::uint32_t cookie, std::string path, bool folder, WatchBatch& out) {
  if (moved_from_ && moved_from_->cookie == cookie) {
    out.events.push_back({FsEventKind::Renamed, {std::move(moved_from_->path), std::move(path)}, folder});
    moved_from_.reset();
    return;
  }
  release_moved_from(out);
  out.events.push_back({FsEventKind::RenamedTo, {std::move(path)}, folder});
}

void InotifyTranslator::release_moved_from(WatchBatch& out) {
  if (!moved_from_) return;
  out.events.push_back({FsEventKind::RenamedFrom, {std::move(moved_from_->path)}, moved_from_->folder});
  moved_from_.reset();
}

}  // namespace lumvar
