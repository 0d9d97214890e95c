#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/gobject_ptr.h"

namespace lumvar {

// Owners of one reference to WebKit's boxed types, which have unref
// functions of their own rather than GObject's.
using UserScriptPtr = std::unique_ptr<WebKitUserScript, GDeleter<webkit_user_script_unref>>;
using ScriptMessageReplyPtr = std::unique_ptr<WebKitScriptMessageReply, GDeleter<webkit_script_message_reply_unref>>;
using ApplicationInfoPtr = std::unique_ptr<WebKitApplicationInfo, GDeleter<webkit_application_info_unref>>;

}  // namespace lumvar
