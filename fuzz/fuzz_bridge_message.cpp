// The bridge's message decoders take page-controlled text: the channel's envelope and its
// JSON message,
// and a call scheme request whose headers and body come from the page. Nothing may crash,
// and a decoded message must be usable as it is (its JSON can be written out again). The
// channel's quick reading must agree with its full reading.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "message.h"
#include "reply.h"

namespace {

using namespace tallowick::shell::bridge;

void use(const BridgeMessage& message) {
    if (const Json* json = std::get_if<Json>(&message.payload)) {
        static_cast<void>(json->dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    static_cast<void>(
        channel_reply(message.callback, message.error, Reply::failure(message.command)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto message = decode_channel_message(input);
    if (message) use(*message);

    // The envelope's parts are the whole text, in order.
    if (const auto envelope = open_channel_envelope(input)) {
        if (envelope->launch_key.data() != input.data() ||
            envelope->launch_key.size() + envelope->origin.size() + 1 + envelope->message.size() !=
                input.size() ||
            envelope->origin.find('\n') != std::string_view::npos) {
            std::abort();
        }
    }

    // The same bytes as a call: the first line is the address, the next lines up to an
    // empty line are headers ("name: value"), the rest is the body.
    const std::size_t first = input.find('\n');
    const std::string_view uri = input.substr(0, first);
    std::string_view rest =
        first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
    Headers headers;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        headers.emplace_back(
            std::string(line.substr(0, colon)),
            colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1)));
    }
    const SchemeRequest request{"POST", uri, std::move(headers), rest};
    static_cast<void>(scheme_request_launch_key(request));
    if (const auto message = decode_scheme_request(request)) use(*message);
    return 0;
}
