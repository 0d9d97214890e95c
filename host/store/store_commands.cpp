/*
 * Puts the four store commands into the command table, each as a lambda that fixes a file name,
 * and for a save also a size limit, and hands over to one shared helper. The helpers turn the
 * store's results into outcomes, so an error text becomes a rejection.
 */
#include "store/store_commands.h"

#include "store/app_data.h"

namespace lumvar {
namespace {

Outcome load_command(const std::string& name) {
  auto text = load_app_data_keeping_unreadable(name);
  if (!text) return reject_text(std::move(text).error());
  std::optional<std::string> stored = std::move(text).value();
  // A missing file is answered with null and not with a rejection, so the caller can tell it from
  // a failed read.
  if (!stored) return Json(nullptr);
  return Json(std::move(*stored));
}

Outcome save_command(const std::string& name, const std::string& data, std::size_t limit) {
  const Status<> saved = save_app_data(name, data, limit);
  if (!saved) return reject_text(saved.error());
  return Json(nullptr);
}

}  // namespace

void register_store_commands(CommandTable& table) {
  table.add("load_session", {}, [](const Args&) { return load_command(kSessionFile); });
  table.add("load_settings", {}, [](const Args&) { return load_command(kSettingsFile); });
  table.add("save_session", {{"data", ArgType::String}},
            [](const Args& args) { return save_command(kSessionFile, args.string("data"), kSessionLimit); });
  table.add("save_settings", {{"data", ArgType::String}},
            [](const Args& args) { return save_command(kSettingsFile, args.string("data"), kSettingsLimit); });
}

}  // namespace lumvar
