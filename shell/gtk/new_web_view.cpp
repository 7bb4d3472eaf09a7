// Requests for a new web view ("create") get none.
#include "new_web_view.h"

namespace tallowick::shell::gtk {
namespace {

GtkWidget* create_cb(WebKitWebView*, WebKitNavigationAction*, gpointer) noexcept { return nullptr; }

}  // namespace

void refuse_new_web_views(WebKitWebView* web_view) {
    g_signal_connect(web_view, "create", G_CALLBACK(create_cb), nullptr);
}

}  // namespace tallowick::shell::gtk
