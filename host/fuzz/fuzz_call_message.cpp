// Feeds arbitrary text to the bridge's message decoding and the dispatcher's
// argument decoding, as a hostile or broken page could send it. Properties:
// no crash, leak or undefined behaviour at any nesting; every call is
// answered exactly once; a body runs only with every declared argument
// present and of its declared type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/call_message.h"
#include "core/commands.h"

namespace {

using lumvar::Args;
using lumvar::ArgType;
using lumvar::Json;
using lumvar::Outcome;

void check(bool condition) {
  if (!condition) std::abort();
}

// One command per shape of argument list the host's table uses, named as the
// real ones so the corpus can find them; each body reads every argument the
// way real bodies do.
lumvar::Dispatcher make_dispatcher() {
  lumvar::Dispatcher d;
  d.commands().add("read_markdown_file", {{"path", ArgType::String}},
                   [](const Args& args) -> Outcome { return Json(args.string("path").size()); });
  d.commands().add("list_dir", {{"path", ArgType::String}, {"hideEmpty", ArgType::Boolean}},
                   [](const Args& args) -> Outcome {
                     return Json(args.string("path").size() + (args.boolean("hideEmpty") ? 1 : 0));
                   });
  d.commands().add("watch_files", {{"paths", ArgType::StringArray}},
                   [](const Args& args) -> Outcome { return Json(args.strings("paths").size()); });
  d.commands().add("load_session", {}, [](const Args&) -> Outcome { return Json(nullptr); });
  d.commands().add_async("print_webview", {}, [](const Args&, lumvar::Responder) {
    // Dropped without an answer: the responder must still answer once.
  });
  d.shell_operations().add("shell:app.version", {}, [](const Args&) -> Outcome { return Json("1"); });
  return d;
}

const lumvar::Dispatcher& dispatcher() {
  static const lumvar::Dispatcher instance = make_dispatcher();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto call = lumvar::decode_call_message(text);
  if (!call) {
    check(!call.error().empty());
    return 0;
  }
  check(lumvar::json_nesting_depth(text, lumvar::kMaxArgumentDepth + 1) <= lumvar::kMaxArgumentDepth + 1);
  int answers = 0;
  dispatcher().dispatch(
      call.value().command, call.value().args, lumvar::Responder([&](const Outcome& outcome) {
        ++answers;
        // Whatever comes back must travel to the page as JSON text.
        (void)(outcome.ok() ? outcome.value() : outcome.error()).dump(-1, ' ', false, Json::error_handler_t::replace);
      }));
  check(answers == 1);
  return 0;
}
