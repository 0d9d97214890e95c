#include "shell/startup_paint_mark.h"

#include "platform/startup_marks.h"
#include "shell/webkit_ptr.h"

namespace lumvar {
namespace {

constexpr const char* kHandler = "lumvarStartupMark";

// Runs at document start; the module script renders into #root later, so the
// observer sees the first commit. A frame, then a task after it: the frame
// holding that commit has been painted.
constexpr const char kPaintScript[] = R"JS((() => {
  const post = () => window.webkit.messageHandlers.lumvarStartupMark.postMessage("painted");
  const afterFrame = () => requestAnimationFrame(() => setTimeout(post));
  const watch = () => {
    const root = document.getElementById("root");
    if (!root) return;
    if (root.firstChild) return afterFrame();
    new MutationObserver((_, observer) => {
      observer.disconnect();
      afterFrame();
    }).observe(root, { childList: true });
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", watch, { once: true });
  else watch();
})();)JS";

void on_paint_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) { mark_startup("painted"); }

}  // namespace

void install_startup_paint_mark(WebKitWebView* view) {
  if (!startup_marks_enabled()) return;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  const UserScriptPtr script(webkit_user_script_new(kPaintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());  // takes its own reference
  g_signal_connect(manager, "script-message-received::lumvarStartupMark", G_CALLBACK(on_paint_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, kHandler);
}

}  // namespace lumvar
