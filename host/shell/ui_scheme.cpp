/*
 * Answers the page's requests under the UI scheme from two sources: texts waiting in the
 * TextHandoff and files embedded in the executable. The origin is checked first, then the path
 * picks the source. Each branch finishes the request once and sends the same security policy,
 * refusals included.
 */
#include "shell/ui_scheme.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/text_handoff.h"
#include "platform/startup_marks.h"
#include "shell/scheme_response.h"
#include "shell/ui_assets.h"

namespace lumvar {
namespace {

constexpr std::string_view kTextPath = "/text/";

void on_ui_request(WebKitURISchemeRequest* request, gpointer data) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only lumvar://app/ is ours; every other host under the scheme is refused.
  if (!uri || !g_str_has_prefix(uri, kUiPageOrigin)) {
    finish_scheme_request(request, 403, "Forbidden", "text/plain", "Forbidden", kContentSecurityPolicy);
    return;
  }
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.starts_with(kTextPath)) {
    // A text handed over beside a reply: its token fetches it once.
    auto text = static_cast<TextHandoff*>(data)->take(std::string_view(path).substr(kTextPath.size()));
    if (!text) {
      finish_scheme_request(request, 404, "Not Found", "text/plain", "Not found", kContentSecurityPolicy);
      return;
    }
    finish_scheme_request(request, 200, "OK", "text/plain; charset=utf-8", std::move(text), kContentSecurityPolicy);
    return;
  }
  // Done before the lookup, since the table is searched by exact path and the bare origin has to
  // find the index page.
  if (path.empty() || path == "/") path = "/index.html";
  if (path == "/index.html") mark_startup("page");
  if (path.ends_with(".js")) mark_startup("script");
  auto file = load_ui_file(path);
  if (!file) {
    finish_scheme_request(request, 404, "Not Found", "text/plain", "Not found", kContentSecurityPolicy);
    return;
  }
  std::string type = ui_content_type(path);
  // "text/css" becomes "text/css; charset=utf-8", while "image/svg+xml" stays as it is.
  if (type.starts_with("text/") || type == "application/json") type += "; charset=utf-8";
  finish_scheme_request(request, 200, "OK", type, std::move(*file), kContentSecurityPolicy);
}

}  // namespace

void register_ui_scheme(WebKitWebContext* context, TextHandoff& texts) {
  // The null destroy notify leaves `texts` owned by the caller; the handler gets it back as its
  // data pointer.
  webkit_web_context_register_uri_scheme(context, kUiScheme, on_ui_request, &texts, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kUiScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kUiScheme);
}

}  // namespace lumvar
