#pragma once

#include <webkit2/webkit2.h>

namespace lumvar {

// The UI page lives at lumvar://app/index.html; commands are accepted only
// from pages under this prefix.
inline constexpr const char* kUiScheme = "lumvar";
inline constexpr const char* kUiPageOrigin = "lumvar://app/";
inline constexpr const char* kUiPageUri = "lumvar://app/index.html";

// The page's security policy, sent with every UI response. Scripts come only
// from the page's own files (the bridge is a user script, outside the policy).
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self'; font-src 'self' data:; "
    "img-src 'self' lumvar-asset: data:; style-src 'self' 'unsafe-inline'";

// Registers the UI scheme on `context`: secure and CORS-enabled, so module
// scripts and lazily imported chunks load.
void register_ui_scheme(WebKitWebContext* context);

}  // namespace lumvar
