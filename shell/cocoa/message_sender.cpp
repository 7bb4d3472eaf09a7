#include "message_sender.h"

#include "url.h"

namespace tallowick::shell::cocoa {

std::optional<std::string> message_sender_origin(const MessageFrame& frame) {
    if (!frame.main_frame) return std::nullopt;
    if (frame.protocol.empty() || frame.host.empty() || frame.port < 0 || frame.port > 65535) {
        return "null";
    }
    // An IPv6 address may come without the brackets a URL writes around it.
    const bool bare_ipv6 = frame.host.find(':') != std::string_view::npos && frame.host[0] != '[';
    std::string address = std::string(frame.protocol) + "://";
    address += bare_ipv6 ? "[" + std::string(frame.host) + "]" : std::string(frame.host);
    if (frame.port != 0) address += ":" + std::to_string(frame.port);
    address += "/";
    // Parsing drops a default port written out and lower-cases the host, as the page
    // environment's own origins are written.
    const auto parsed = url::parse(address);
    return parsed ? parsed->origin() : "null";
}

}  // namespace tallowick::shell::cocoa
