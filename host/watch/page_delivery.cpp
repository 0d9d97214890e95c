/*
 * Turns a watcher batch into page events: errors become one joined notice, otherwise each changed
 * file gets its own. Payloads are built on the calling thread, and only the emit is left to the
 * loop.
 */
#include "watch/page_delivery.h"

#include "files/text_form.h"
#include "watch/watch_set.h"

namespace lumvar {
namespace {

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

}  // namespace

BatchCallback deliver_to_page(std::vector<WatchedFile> files, EventSink& events, MainLoop& loop) {
  return [files = std::move(files), &events, &loop](const WatchBatch& batch) {
    // The posted task may run after `batch` is gone, so it owns its payload instead of referring
    // to the batch.
    const auto post = [&](const char* name, std::string payload) {
      // A failed emit is of no consequence to the watcher, so it is ignored.
      loop.post([&events, name, payload = std::move(payload)] { (void)events.emit(name, Json(payload)); });
    };
    if (!batch.errors.empty()) {
      post(kEventWatchError, text_form(join(batch.errors, "; ")));
      return;
    }
    for (const std::string& file : changed_files(files, batch.events)) post(kEventFileChanged, text_form(file));
  };
}

}  // namespace lumvar
