#pragma once
// The shell's answer to one call, and the one-shot handle through which it is given.

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "message.h"

namespace tallowick::shell::bridge {

struct Text {
    std::string value;
};

// JSON ("application/json"), text ("text/plain") or raw bytes
// ("application/octet-stream").
using Body = std::variant<Json, Text, Bytes>;

struct Reply {
    bool ok = true;
    Body body = Json();

    [[nodiscard]] static Reply success(Body body) { return {true, std::move(body)}; }
    // A refused or failed call: the page's promise is rejected with `text`.
    [[nodiscard]] static Reply failure(std::string text) { return {false, Text{std::move(text)}}; }
};

[[nodiscard]] std::string_view content_type(const Body& body);

// Answers one call exactly once. `answer` sends a reply to the page; `drop` lets the
// channel go without one (a message without the right launch key). A Responder that is
// destroyed without either answers with a failure, so that no call is left waiting.
class Responder {
public:
    using Answer = std::function<void(Reply)>;
    using Drop = std::function<void()>;

    Responder() = default;
    Responder(Answer answer, Drop drop) : answer_(std::move(answer)), drop_(std::move(drop)) {}
    Responder(Responder&& other) noexcept;
    Responder& operator=(Responder&& other) noexcept;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder();

    void answer(Reply reply);
    void drop();
    [[nodiscard]] bool pending() const { return static_cast<bool>(answer_); }

private:
    Answer answer_;
    Drop drop_;
};

}  // namespace tallowick::shell::bridge

namespace tallowick::shell::bridge {

// A reply as the call scheme sends it: body bytes, content type, and the headers that
// carry the status and let the calling page (`page_origin`) read the answer. A JSON answer
// nested deeper than kMaxJsonDepth (json_depth.h) goes as the error "the answer is nested
// deeper than 256 levels", here and in channel_reply.
struct SchemeReply {
    std::string content_type;
    std::string body;
    Headers headers;
};
[[nodiscard]] SchemeReply encode_scheme_reply(const Reply& reply, std::string_view page_origin);

// The answer to a preflight (OPTIONS) request on the call scheme.
[[nodiscard]] Headers call_scheme_preflight_headers(std::string_view page_origin);

// A call's answer on the message channel, as the port returns it through the engine's reply
// to the message: "<id>,<JSON value>" in `text` (a text body as a JSON string), where <id>
// is the callback to run (the success or the error one); raw bytes go in `bytes`, with
// `text` holding the id alone. The page's transport runs the callback with the value.
struct ChannelReply {
    std::string text;
    std::optional<Bytes> bytes;

    bool operator==(const ChannelReply&) const = default;
};
[[nodiscard]] ChannelReply channel_reply(std::uint32_t callback, std::uint32_t error,
                                         const Reply& reply);

// A script that writes `text` to the page's console as an error.
[[nodiscard]] std::string console_error_script(std::string_view text);

}  // namespace tallowick::shell::bridge
