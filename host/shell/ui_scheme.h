#pragma once

#include <webkit2/webkit2.h>

namespace lumvar {

// The UI page lives at lumvar://app/index.html; commands are accepted only
// from pages under this prefix.
inline constexpr const char* kUiScheme = "lumvar";
inline constexpr const char* kUiPageOrigin = "lumvar://app/";
inline constexpr const char* kUiPageUri = "lumvar://app/index.html";
// A text the bridge hands over beside a reply is fetched, once, from this
// prefix followed by its token (see TextHandoff).
inline constexpr const char* kUiTextUrlPrefix = "lumvar://app/text/";

// The page's security policy, sent with every UI response. Scripts come only
// from the page's own files (the bridge is a user script, outside the policy).
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self'; font-src 'self' data:; "
    "img-src 'self' lumvar-asset: data:; style-src 'self' 'unsafe-inline'";

class TextHandoff;

// Registers the UI scheme on `context`: secure and CORS-enabled, so module
// scripts and lazily imported chunks load. `texts` answers the text URLs and
// must outlive the context.
void register_ui_scheme(WebKitWebContext* context, TextHandoff& texts);

}  // namespace lumvar
