#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "core/commands.h"
#include "core/events.h"

namespace lumvar {

class CallWorker;
class TextHandoff;

// The page half of the command bridge: injects window.lumvar as a user script,
// answers every script message through the dispatcher exactly once, and sends
// events to the page. Lives as long as the web view. Commands that read a
// document run on a worker thread of the bridge's own, so a file of megabytes
// never holds the main loop that forwards the user's input to the page; every
// answer is handed to the page from the main loop. A document's text of
// megabytes goes beside its answer, through `texts`, for the page to fetch.
class PageBridge : public EventSink {
 public:
  // `dispatcher`, `view` and `texts` are borrowed and must outlive the bridge.
  PageBridge(const Dispatcher& dispatcher, WebKitWebView* view, TextHandoff& texts);
  ~PageBridge() override;
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  bool emit(std::string_view name, const Json& payload) override;

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  bool sender_is_ui_page() const;

  const Dispatcher& dispatcher_;
  WebKitWebView* view_;
  TextHandoff& texts_;
  gulong handler_id_ = 0;
  // Joined on destruction, after the last command given to it has answered.
  std::unique_ptr<CallWorker> worker_;
};

// JSON as a JavaScript expression that is safe inside a script: JSON is valid
// JavaScript except that older engines reject raw U+2028 / U+2029, and "</" is
// escaped so the text could never close a script element.
std::string json_to_script_literal(const Json& value);

}  // namespace lumvar
