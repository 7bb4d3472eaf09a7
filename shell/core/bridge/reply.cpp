#include "reply.h"

#include "json_depth.h"

namespace tallowick::shell::bridge {

std::string_view content_type(const Body& body) {
    if (std::holds_alternative<Json>(body)) return "application/json";
    if (std::holds_alternative<Text>(body)) return "text/plain";
    return "application/octet-stream";
}

Responder::Responder(Responder&& other) noexcept
    : answer_(std::exchange(other.answer_, nullptr)), drop_(std::exchange(other.drop_, nullptr)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
    if (this != &other) {
        if (pending()) answer(Reply::failure("the shell dropped this call without an answer"));
        answer_ = std::exchange(other.answer_, nullptr);
        drop_ = std::exchange(other.drop_, nullptr);
    }
    return *this;
}

Responder::~Responder() {
    if (!pending()) return;
    try {
        answer(Reply::failure("the shell dropped this call without an answer"));
    } catch (...) {
        // A destructor must not throw; the channel is gone with the answer.
    }
}

void Responder::answer(Reply reply) {
    auto answer = std::exchange(answer_, nullptr);
    drop_ = nullptr;
    if (answer) answer(std::move(reply));
}

void Responder::drop() {
    auto drop = std::exchange(drop_, nullptr);
    answer_ = nullptr;
    if (drop) drop();
}

}  // namespace tallowick::shell::bridge

namespace tallowick::shell::bridge {
namespace {

std::string json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The reply as it can be written: an answer nested deeper than kMaxJsonDepth (which the
// library would write by recursion, and a page could not read whole) becomes an error.
const Reply& writable(const Reply& reply, Reply& replacement) {
    const Json* json = std::get_if<Json>(&reply.body);
    if (json == nullptr || json_depth_within(*json)) return reply;
    replacement = Reply::failure("the answer is " + nested_too_deep_text());
    return replacement;
}

}  // namespace

SchemeReply encode_scheme_reply(const Reply& given, std::string_view page_origin) {
    Reply replacement;
    const Reply& reply = writable(given, replacement);
    SchemeReply encoded;
    encoded.content_type = std::string(content_type(reply.body));
    if (const Json* json = std::get_if<Json>(&reply.body)) {
        encoded.body = json_text(*json);
    } else if (const Text* text = std::get_if<Text>(&reply.body)) {
        encoded.body = text->value;
    } else {
        const Bytes& bytes = std::get<Bytes>(reply.body);
        encoded.body.assign(bytes.begin(), bytes.end());
    }
    encoded.headers = {
        {std::string(kStatusHeader), reply.ok ? "ok" : "error"},
        {"Access-Control-Allow-Origin", std::string(page_origin)},
        {"Access-Control-Expose-Headers", std::string(kStatusHeader)},
    };
    return encoded;
}

Headers call_scheme_preflight_headers(std::string_view page_origin) {
    return {
        {"Access-Control-Allow-Origin", std::string(page_origin)},
        {"Access-Control-Allow-Methods", "POST, OPTIONS"},
        {"Access-Control-Allow-Headers", "*"},
        {"Access-Control-Expose-Headers", std::string(kStatusHeader)},
    };
}

ChannelReply channel_reply(std::uint32_t callback, std::uint32_t error, const Reply& given) {
    Reply replacement;
    const Reply& reply = writable(given, replacement);
    ChannelReply encoded;
    encoded.text = std::to_string(reply.ok ? callback : error);
    if (const Json* json = std::get_if<Json>(&reply.body)) {
        encoded.text += ',';
        encoded.text += json_text(*json);
    } else if (const Text* text = std::get_if<Text>(&reply.body)) {
        encoded.text += ',';
        encoded.text += json_text(Json(text->value));
    } else {
        encoded.bytes = std::get<Bytes>(reply.body);
    }
    return encoded;
}

std::string console_error_script(std::string_view text) {
    return "console.error(" + json_text(Json(std::string(text))) + ");";
}

}  // namespace tallowick::shell::bridge
