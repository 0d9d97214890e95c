#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace lumvar {

// Finishes `request` with `body` and the given status and content type; every
// custom-scheme request is finished exactly once through here. `csp`, when
// given, becomes the response's Content-Security-Policy header.
void finish_scheme_request(WebKitURISchemeRequest* request, int status, const char* reason,
                           const std::string& content_type, std::string body, const char* csp = nullptr);
// The same for a body shared with others: it is streamed without a copy.
void finish_scheme_request(WebKitURISchemeRequest* request, int status, const char* reason,
                           const std::string& content_type, std::shared_ptr<const std::string> body,
                           const char* csp = nullptr);

}  // namespace lumvar
