#include "shell/ui_scheme.h"

#include <cstring>
#include <string>

#include "platform/startup_marks.h"
#include "shell/scheme_response.h"
#include "shell/ui_assets.h"

namespace lumvar {
namespace {

void on_ui_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only lumvar://app/ is ours; every other host under the scheme is refused.
  if (!uri || !g_str_has_prefix(uri, kUiPageOrigin)) {
    finish_scheme_request(request, 403, "Forbidden", "text/plain", "Forbidden", kContentSecurityPolicy);
    return;
  }
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  if (path == "/index.html") mark_startup("page");
  auto file = load_ui_file(path);
  if (!file) {
    finish_scheme_request(request, 404, "Not Found", "text/plain", "Not found", kContentSecurityPolicy);
    return;
  }
  std::string type = ui_content_type(path);
  if (type.starts_with("text/") || type == "application/json") type += "; charset=utf-8";
  finish_scheme_request(request, 200, "OK", type, std::move(*file), kContentSecurityPolicy);
}

}  // namespace

void register_ui_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kUiScheme, on_ui_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kUiScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kUiScheme);
}

}  // namespace lumvar
