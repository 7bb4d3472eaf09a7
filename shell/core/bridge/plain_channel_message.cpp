/*
 * Turns the message channel's JSON text into a BridgeMessage straight from parser events. The
 * parser calls Reader's handlers in text order: key() notes which message field comes next, then
 * value() or open() checks and stores what follows it. The nesting depth tells the message's own
 * members from deeper ones, and a stack of open containers says where deeper values go. Checks
 * that need the whole text wait for message(), which moves the results out and so is called once,
 * after a successful parse.
 */
#include "plain_channel_message.h"

#include <cstdint>
#include <string>
#include <vector>

#include "json_depth.h"

namespace tallowick::shell::bridge {
namespace {

// Each enumerator's number is also its bit position in `seen_`: callback is 1, so its bit is 2,
// and payload is 4, so its bit is 16.
enum class Field : std::uint8_t { cmd, callback, error, options, payload, raw, other };

Field field_named(std::string_view name) {
    static constexpr std::pair<std::string_view, Field> kFields[] = {
        {"cmd", Field::cmd},         {"callback", Field::callback}, {"error", Field::error},
        {"options", Field::options}, {"payload", Field::payload},   {"raw", Field::raw},
    };
    for (const auto& [known, field] : kFields) {
        if (name == known) return field;
    }
    return Field::other;
}

// The events of nlohmann's SAX parser. A handler that returns false stops the parse: the
// message is not a plain one.
class Reader : public JsonSaxTypes {
public:
    bool null() { return value(Json(nullptr)); }
    bool boolean(bool b) { return value(Json(b)); }
    bool number_integer(number_integer_t n) { return value(Json(n)); }
    bool number_unsigned(number_unsigned_t n) { return value(Json(n)); }
    bool number_float(number_float_t n, const string_t&) { return value(Json(n)); }
    // JSON text never yields a binary value; the parser's event interface demands the handler all
    // the same.
    bool binary(binary_t&) { return false; }

    bool string(string_t& text) {
        // The command's text is moved directly into the message. Text anywhere else goes through
        // value(), which refuses it for fields such as callback or raw.
        if (depth_ == 1 && field_ == Field::cmd) {
            message_.command = std::move(text);
            return true;
        }
        return value(Json(std::move(text)));
    }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name) {
        if (depth_ == 1) {
            field_ = field_named(name);
            // An unknown field returns before `seen_` is touched, so it may be repeated, and its
            // value is skipped.
            if (field_ == Field::other) return true;
            const auto bit = 1u << static_cast<unsigned>(field_);
            if ((seen_ & bit) != 0) return false;
            seen_ |= bit;
            return true;
        }
        // Inside a skipped value nothing is being built, so the name is not kept.
        if (!building_.empty()) member_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    // The message, once the parse has ended well.
    std::optional<BridgeMessage> message() && {
        // The bits of cmd, callback and error are 1, 2 and 4, so the mask is 7; options, payload
        // and raw may be absent.
        constexpr unsigned kRequired = 1u << static_cast<unsigned>(Field::cmd) |
                                       1u << static_cast<unsigned>(Field::callback) |
                                       1u << static_cast<unsigned>(Field::error);
        if (!closed_ || (seen_ & kRequired) != kRequired || message_.command.empty()) {
            return std::nullopt;
        }
        // Options that are absent or null leave `options_` null, which gives no extra headers.
        // Null headers count as absent too.
        if (options_.is_object()) {
            const auto headers = options_.find("headers");
            if (headers != options_.end() && !headers->is_null()) {
                if (!headers->is_object()) return std::nullopt;
                for (const auto& [name, header] : headers->items()) {
                    if (!header.is_string()) return std::nullopt;
                    message_.extra_headers.emplace_back(name, header.get<std::string>());
                }
            }
        }
        if (raw_) {
            // An absent payload is still null here, so a raw message without one is refused.
            if (!payload_.is_array()) return std::nullopt;
            Bytes bytes;
            bytes.reserve(payload_.size());
            for (const Json& byte : payload_) {
                // Each element must be an unsigned integer from 0 to 255: [0, 255] becomes two
                // bytes, while 256, -1 or 1.0 gives nullopt.
                if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) {
                    return std::nullopt;
                }
                bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
            }
            message_.payload = std::move(bytes);
        } else {
            // A payload given as null stays null; one that is absent becomes an empty object. The
            // seen bit is what tells the two apart.
            message_.payload = (seen_ & 1u << static_cast<unsigned>(Field::payload)) != 0
                                   ? std::move(payload_)
                                   : Json::object();
        }
        return std::move(message_);
    }

private:
    // A value where the parse is now: a member of the message, or a part of the options'
    // or the payload's value being built.
    bool value(Json v) {
        // A bare value such as 5 in place of the message object stops the parse.
        if (depth_ == 0) return false;
        if (depth_ > 1) {
            // An empty stack at this depth means the value lies inside an unknown field, so it is
            // dropped.
            if (!building_.empty()) add(std::move(v));
            return true;
        }
        switch (field_) {
            case Field::callback:
            case Field::error: {
                // Identifiers must fit 32 bits: 4294967295 passes, while 4294967296, a negative
                // number or a fraction is refused before the cast could cut it.
                if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 0xFFFFFFFFu) return false;
                const auto id = static_cast<std::uint32_t>(v.get<std::uint64_t>());
                (field_ == Field::callback ? message_.callback : message_.error) = id;
                return true;
            }
            case Field::raw:
                // Null leaves `raw_` false, the same as leaving the field out.
                if (v.is_null()) return true;
                if (!v.is_boolean()) return false;
                raw_ = v.get<bool>();
                return true;
            case Field::options:
                if (!v.is_null()) return false;
                options_ = Json();
                return true;
            case Field::payload:
                payload_ = std::move(v);
                return true;
            case Field::other:
                return true;
            default:
                return false;  // a text field with a value that is not text
        }
    }

    bool open(Json container) {
        // Past the arguments' bound (the message and its payload are two levels): the full
        // reading refuses such a message without building its deep part.
        if (depth_ >= static_cast<int>(kMaxJsonDepth) + 2) return false;
        if (depth_ == 0) {
            if (!container.is_object()) return false;
            depth_ = 1;
            return true;
        }
        if (depth_ == 1) {
            if (field_ == Field::options && container.is_object()) {
                // The container is moved into its member before its address is taken, so the stack
                // points at the stored value and not at the parameter.
                options_ = std::move(container);
                building_.push_back(&options_);
            } else if (field_ == Field::payload) {
                payload_ = std::move(container);
                building_.push_back(&payload_);
            } else if (field_ != Field::other) {
                // Reached by an array given for options, and by an object or array given for cmd,
                // callback, error or raw.
                return false;
            }
        } else if (!building_.empty()) {
            building_.push_back(add(std::move(container)));
        }
        // Depth also rises inside skipped values; otherwise their members would be taken for the
        // message's own.
        ++depth_;
        return true;
    }

    bool close() {
        // For a payload of {"a":[1]} the stack grows to the object and the array, and these two
        // closings empty it again before the message's own brace arrives.
        if (depth_ > 1 && !building_.empty()) building_.pop_back();
        --depth_;
        if (depth_ == 0) closed_ = true;
        return true;
    }

    // Stores `v` in the innermost open container and returns its place, which open() pushes when
    // `v` is itself a container. That pointer stays valid because the parent gains no element
    // until close() has popped the child; a growing array may move its elements.
    Json* add(Json v) {
        Json& parent = *building_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        // A name repeated inside options or payload overwrites the earlier value: {"a":1,"a":2}
        // keeps 2.
        Json& slot = parent[member_];
        slot = std::move(v);
        return &slot;
    }

    BridgeMessage message_;
    int depth_ = 0;  // 1: among the message's own members
    Field field_ = Field::other;
    unsigned seen_ = 0;
    bool closed_ = false;
    bool raw_ = false;
    Json options_;
    Json payload_;
    std::vector<Json*> building_;  // the open containers of the value being built
    std::string member_;           // the name of the next member of an object being built
};

}  // namespace

std::optional<BridgeMessage> read_plain_channel_message(std::string_view text) {
    Reader reader;
    // The parse covers the whole text, so anything but white space after the closing brace fails
    // it.
    if (!Json::sax_parse(text, &reader)) return std::nullopt;
    return std::move(reader).message();
}

}  // namespace tallowick::shell::bridge
