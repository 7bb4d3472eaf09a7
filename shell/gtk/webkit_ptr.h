#pragma once
// Owning handles for WebKit's boxed and reference-counted types (see gobject_ptr.h).

#include <webkit/webkit.h>

#include "gobject_ptr.h"

namespace tallowick::shell::gtk {

using UserScriptPtr = GHandle<WebKitUserScript, &webkit_user_script_unref>;
using ScriptMessageReplyPtr = GHandle<WebKitScriptMessageReply, &webkit_script_message_reply_unref>;
using FeatureListPtr = GHandle<WebKitFeatureList, &webkit_feature_list_unref>;

}  // namespace tallowick::shell::gtk
