#include "shell/scheme_response.h"

#include <libsoup/soup.h>

#include <memory>

#include "platform/gobject_ptr.h"

namespace lumvar {

namespace {

// A text shared with whoever else holds it; the GBytes keeps it alive.
struct SharedText {
  std::shared_ptr<const std::string> text;
};

GBytes* bytes_of(std::shared_ptr<const std::string> text) {
  const std::string& view = *text;
  auto owned = std::make_unique<SharedText>(SharedText{std::move(text)});
  return g_bytes_new_with_free_func(
      view.data(), view.size(), [](gpointer p) { delete static_cast<SharedText*>(p); },  // NOLINT
      owned.release());
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, int status, const char* reason,
                           const std::string& content_type, std::string body, const char* csp) {
  finish_scheme_request(request, status, reason, content_type, std::make_shared<const std::string>(std::move(body)),
                        csp);
}

void finish_scheme_request(WebKitURISchemeRequest* request, int status, const char* reason,
                           const std::string& content_type, std::shared_ptr<const std::string> body, const char* csp) {
  const gsize size = body->size();
  // The GBytes holds the text from here and lets it go with its last reference.
  const GBytesPtr bytes(bytes_of(std::move(body)));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The header list replaces the response's own, so the type goes in it too;
  // without it, "nosniff" makes WebKit drop stylesheets.
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  if (csp) soup_message_headers_append(headers, "Content-Security-Policy", csp);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace lumvar
