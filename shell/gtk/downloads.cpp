// Downloads: every download the network session starts is cancelled at once.
#include "downloads.h"

namespace tallowick::shell::gtk {
namespace {

// Should a destination still be asked for, the download is cancelled there too and the
// question is answered without one, so the engine's default (the user's download
// directory) is never used.
gboolean decide_destination_cb(WebKitDownload* download, const char*, gpointer) noexcept {
    webkit_download_cancel(download);
    return TRUE;
}

// Runs before the engine asks for a destination: cancelling here stops the transfer
// before anything is written.
void download_started_cb(WebKitNetworkSession*, WebKitDownload* download, gpointer) noexcept {
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination_cb), nullptr);
    webkit_download_cancel(download);
}

}  // namespace

void refuse_downloads(WebKitNetworkSession* session) {
    const gulong connected =
        g_signal_handler_find(session, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                              reinterpret_cast<gpointer>(&download_started_cb), nullptr);
    if (connected != 0) return;
    g_signal_connect(session, "download-started", G_CALLBACK(download_started_cb), nullptr);
}

}  // namespace tallowick::shell::gtk
