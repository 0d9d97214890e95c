#pragma once

#include <webkit2/webkit2.h>

#include "core/asset_scope.h"

namespace lumvar {

inline constexpr const char* kAssetScheme = "lumvar-asset";

// Serves local images as lumvar-asset://localhost/<percent-encoded absolute
// path>, only from folders the user added. `scope` is borrowed and must
// outlive the context.
void register_asset_scheme(WebKitWebContext* context, const AssetScope& scope);

}  // namespace lumvar
