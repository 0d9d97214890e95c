/*
 * Binds command names to the functions that do the file work, giving each a typed argument list
 * and a body that turns the result into an Outcome. Bodies fetch arguments by the names declared
 * beside them, so both spellings must agree. Failures take two forms: plain text through
 * text_outcome, or a structured error as JSON for read_markdown_file.
 */
#include "files/file_commands.h"

#include "files/classify.h"
#include "files/find.h"
#include "files/listing.h"
#include "files/reading.h"
#include "files/roots.h"

namespace lumvar {
namespace {

template <typename T>
Outcome text_outcome(Result<T, std::string> result) {
  if (!result) return reject_text(std::move(result).error());
  return to_json(result.value());
}

}  // namespace

// Bodies borrow `state` and `assets`, which live as long as the table.
void register_file_commands(CommandTable& table, AppState& state, AssetScope& assets) {
  table.add("add_root", {{"path", ArgType::String}}, [&state, &assets](const Args& args) -> Outcome {
    return text_outcome(add_root(state, assets, args.string("path")));
  });
  table.add("remove_root", {{"path", ArgType::String}}, [&state](const Args& args) -> Outcome {
    remove_root(state, args.string("path"));
    return Json(nullptr);
  });
  table.add("list_dir", {{"path", ArgType::String}, {"hideEmpty", ArgType::Boolean}},
            [&state](const Args& args) -> Outcome {
              return text_outcome(list_dir(state, args.string("path"), args.boolean("hideEmpty")));
            });
  table.add("classify_paths", {{"paths", ArgType::StringArray}}, [](const Args& args) -> Outcome {
    Json out = Json::array();
    for (const PathClass& path_class : classify_paths(args.strings("paths"))) out.push_back(to_json(path_class));
    return out;
  });
  table.add("find_files", {{"query", ArgType::String}},
            [&state](const Args& args) -> Outcome { return to_json(find_files(state, args.string("query"))); });
  // Runs on a worker because a missing file is tried again after a sleep: three attempts with 60
  // ms between them can hold the thread for 120 ms besides the reading.
  table.add(
      "read_markdown_file", {{"path", ArgType::String}},
      [&state](const Args& args) -> Outcome {
        Result<FileContent, ErrorInfo> file = read_markdown_file(state, args.string("path"));
        if (!file) return fail(file.error().to_json());
        // The move selects the to_json overload for an rvalue, which hands over the document text,
        // up to 8 MiB, instead of copying it.
        return to_json(std::move(file).value());
      },
      RunsOn::Worker);
  table.add("stat_file", {{"path", ArgType::String}},
            [&state](const Args& args) -> Outcome { return Json(stat_file(state, args.string("path"))); });
}

}  // namespace lumvar
