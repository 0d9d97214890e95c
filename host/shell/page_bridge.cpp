#include "shell/page_bridge.h"

#include <cstdio>
#include <string>

#include "core/call_message.h"
#include "platform/gobject_ptr.h"
#include "platform/startup_marks.h"
#include "shell/ui_scheme.h"

namespace lumvar {
namespace {

// Defines window.lumvar before any page script runs. invoke() settles exactly
// once: the host always replies, and a reply that is not an envelope rejects.
constexpr const char* kPageScript = R"JS((() => {
  if (window.lumvar) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.lumvar;
  const listeners = new Map();
  let nextId = 1;
  const invoke = (command, args) => {
    if (!handler) return Promise.reject("The host bridge is not available");
    const message = { command: String(command), args: args === undefined || args === null ? {} : args };
    return handler.postMessage(message).then((text) => {
      // The envelope travels as JSON text so member order survives the trip.
      const envelope = typeof text === "string" ? JSON.parse(text) : null;
      if (envelope && envelope.ok === true) return envelope.value;
      if (envelope && envelope.ok === false) throw envelope.error;
      throw "The host sent no answer";
    });
  };
  const listen = (event, handler) => {
    const name = String(event);
    const id = nextId++;
    if (!listeners.has(name)) listeners.set(name, new Map());
    listeners.get(name).set(id, handler);
    return Promise.resolve(() => {
      const forEvent = listeners.get(name);
      if (forEvent) forEvent.delete(id);
    });
  };
  const deliver = (event, payload) => {
    const forEvent = listeners.get(event);
    if (!forEvent) return;
    for (const fn of Array.from(forEvent.values())) {
      try { fn(payload); } catch (error) { console.error("[lumvar] event handler failed:", error); }
    }
  };
  Object.defineProperty(window, "lumvar", {
    value: Object.freeze({ invoke, listen }), writable: false, configurable: false, enumerable: false,
  });
  Object.defineProperty(window, "__lumvarDeliver", {
    value: deliver, writable: false, configurable: false, enumerable: false,
  });
})();)JS";

Json envelope_of(const Outcome& outcome) {
  Json envelope = Json::object();
  envelope["ok"] = outcome.ok();
  if (outcome.ok()) {
    envelope["value"] = outcome.value();
  } else {
    envelope["error"] = outcome.error();
  }
  return envelope;
}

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

const char* PageBridge::page_script() { return kPageScript; }

PageBridge::PageBridge(const Dispatcher& dispatcher, WebKitWebView* view) : dispatcher_(dispatcher), view_(view) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  WebKitUserScript* script = webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);  // takes its own reference
  webkit_user_script_unref(script);
  handler_id_ = g_signal_connect(manager, "script-message-with-reply-received::lumvar", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "lumvar", nullptr);
}

PageBridge::~PageBridge() {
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
  // The reply and the script context must outlive this signal when a command
  // answers later (the folder dialog does), so the responder keeps references.
  webkit_script_message_reply_ref(reply);
  auto context = GObjectPtr<JSCContext>::ref(jsc_value_get_context(value));
  Responder responder([reply, context](const Outcome& outcome) {
    const std::string json = envelope_of(outcome).dump(-1, ' ', false, Json::error_handler_t::replace);
    auto result = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context.get(), json.c_str()));
    webkit_script_message_reply_return_value(reply, result.get());
    webkit_script_message_reply_unref(reply);
    mark_startup("ready");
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
