#include "shell/page_bridge.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "core/call_message.h"
#include "core/text_handoff.h"
#include "platform/gobject_ptr.h"
#include "platform/startup_marks.h"
#include "shell/ui_scheme.h"
#include "shell/webkit_ptr.h"

namespace lumvar {

// The script that defines window.lumvar before any page script runs, built
// into the executable from ui/bridge/pageBridge.js.
extern const char kPageBridgeScript[];

namespace {

// An answer on its way to the page: encoded wherever the command answered,
// handed over on the main loop, where the script context lives.
struct PendingReply {
  ScriptMessageReplyPtr reply;
  GObjectPtr<JSCContext> context;
  std::string json;
};

gboolean deliver_reply(gpointer data) {
  auto& pending = *static_cast<PendingReply*>(data);
  auto result = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(pending.context.get(), pending.json.c_str()));
  webkit_script_message_reply_return_value(pending.reply.get(), result.get());
  mark_startup("ready");
  return G_SOURCE_REMOVE;
}

void free_reply(gpointer data) { std::unique_ptr<PendingReply> owned(static_cast<PendingReply*>(data)); }

// The page's message as JSON text; anything that is not {command: string,
// args} is answered as a bad call rather than dropped.
Result<CallMessage, std::string> decode_message(JSCValue* value) {
  GCharPtr text(jsc_value_to_json(value, 0));
  if (!text) return fail("A command message must name its command");
  return decode_call_message(text.get());
}

}  // namespace

std::string json_to_script_literal(const Json& value) {
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else if (c == '<') {
      out += "\\u003c";
    } else {
      out += text[i];
    }
  }
  return out;
}

// One thread running the commands given to it in order. On destruction it
// finishes those still queued, then ends.
class CallWorker {
 public:
  CallWorker() : thread_([this] { run(); }) {}
  ~CallWorker() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  CallWorker(const CallWorker&) = delete;
  CallWorker& operator=(const CallWorker&) = delete;

  void post(std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the members above exist
};

PageBridge::PageBridge(const Dispatcher& dispatcher, WebKitWebView* view, TextHandoff& texts)
    : dispatcher_(dispatcher), view_(view), texts_(texts), worker_(std::make_unique<CallWorker>()) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  const UserScriptPtr script(webkit_user_script_new(kPageBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());  // takes its own reference
  handler_id_ = g_signal_connect(manager, "script-message-with-reply-received::lumvar", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "lumvar", nullptr);
}

PageBridge::~PageBridge() {
  worker_.reset();
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  if (handler_id_) g_signal_handler_disconnect(manager, handler_id_);
  webkit_user_content_manager_unregister_script_message_handler(manager, "lumvar");
}

bool PageBridge::sender_is_ui_page() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr && g_str_has_prefix(uri, kUiPageOrigin) != FALSE;
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self_ptr) {
  auto* self = static_cast<PageBridge*>(self_ptr);
  mark_startup("call");
  // The reply and the script context must outlive this signal when a command
  // answers later (the folder dialog does), so the responder keeps references;
  // its answer hands the reply's on to the pending reply, which owns it.
  webkit_script_message_reply_ref(reply);
  auto context = GObjectPtr<JSCContext>::ref(jsc_value_get_context(value));
  TextHandoff* texts = &self->texts_;
  // May be called on the worker: the answer is encoded there, and handed
  // over on the main loop (at once when this is the main loop).
  Responder responder([reply, context, texts](const Outcome& outcome) {
    auto pending = std::make_unique<PendingReply>(
        PendingReply{ScriptMessageReplyPtr(reply), context, envelope_text(outcome, texts, kUiTextUrlPrefix)});
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver_reply, pending.release(), free_reply);
  });
  if (!self->sender_is_ui_page()) {
    responder.answer(reject_text("Commands are accepted only from the Lumvar page"));
    return TRUE;
  }
  Result<CallMessage, std::string> call = decode_message(value);
  if (!call) {
    responder.answer(reject_text(std::move(call).error()));
    return TRUE;
  }
  if (self->dispatcher_.runs_on(call.value().command) == RunsOn::Worker) {
    auto shared = std::make_shared<Responder>(std::move(responder));
    self->worker_->post([&dispatcher = self->dispatcher_, message = std::move(call).value(), shared] {
      dispatcher.dispatch(message.command, message.args, std::move(*shared));
    });
    return TRUE;
  }
  self->dispatcher_.dispatch(call.value().command, call.value().args, std::move(responder));
  return TRUE;
}

bool PageBridge::emit(std::string_view name, const Json& payload) {
  if (!is_valid_event_name(name)) {
    std::fprintf(stderr, "[lumvar] refused to emit an event with an invalid name\n");
    return false;
  }
  const std::string script = "window.__lumvarDeliver && window.__lumvarDeliver(" +
                             json_to_script_literal(Json(std::string(name))) + ", " + json_to_script_literal(payload) +
                             ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return true;
}

}  // namespace lumvar
