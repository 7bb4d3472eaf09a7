#pragma once
// Who posted a message on the shell's channel, as WebKit reports it (the message's
// frameInfo): only the main frame's document may post, and its security origin is the
// origin the page environment checks against the access rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallowick::shell::cocoa {

struct MessageFrame {
    bool main_frame = false;  // WKFrameInfo.mainFrame
    // WKFrameInfo.securityOrigin: the scheme without ":", the host, and the port (0 when
    // it is the scheme's default).
    std::string_view protocol{};
    std::string_view host{};
    std::int64_t port = 0;
};

// The serialised origin of the posting document ("https://trade.example"), "null" for an
// opaque one (no scheme, or one that does not parse), or nothing for a sub-frame's
// message, which is dropped unread.
[[nodiscard]] std::optional<std::string> message_sender_origin(const MessageFrame& frame);

}  // namespace tallowick::shell::cocoa
