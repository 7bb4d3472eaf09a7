#include "message.h"

#include <gtest/gtest.h>

#include "plain_channel_message.h"

namespace tallowick::shell::bridge {
namespace {

using namespace std::string_view_literals;

using namespace std::string_view_literals;

SchemeRequest post(std::string_view uri, Headers headers, std::string_view body = "{}") {
    return {"POST", uri, std::move(headers), body};
}

Headers call_headers(std::string content_type = "application/json") {
    return {{"Content-Type", std::move(content_type)}, {"Tallowick-Callback", "17"},
            {"tallowick-error", "4294967295"},         {"Tallowick-Launch-Key", "key"},
            {"Origin", "https://trade.example"},       {"X-Extra", "yes"}};
}

TEST(SchemeRequest, DecodesCommandIdentifiersPayloadAndHeaders) {
    const auto message = decode_scheme_request(
        post("tallowick-bridge://localhost/plugin%3Aapp%7Cname", call_headers(), R"({"a":[1,2]})"));
    ASSERT_TRUE(message.has_value()) << message.error().message;
    EXPECT_EQ(message->command, "plugin:app|name");
    EXPECT_EQ(message->callback, 17u);
    EXPECT_EQ(message->error, 4294967295u);
    EXPECT_EQ(std::get<Json>(message->payload), Json::parse(R"({"a":[1,2]})"));
    EXPECT_EQ(message->launch_key, "key");
    EXPECT_EQ(message->origin, "https://trade.example");
    EXPECT_EQ(message->extra_headers, (Headers{{"X-Extra", "yes"}}));
}

TEST(SchemeRequest, KeepsRawBytesAsTheyCame) {
    const std::string body("\x00\xff\x80 {", 5);
    const auto message =
        decode_scheme_request(post("tallowick-bridge://localhost/plugin%3Aimage%7Cfrom_bytes",
                                   call_headers("application/octet-stream"), body));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(std::get<Bytes>(message->payload), Bytes({0x00, 0xff, 0x80, ' ', '{'}));
}

// The command is the address's path as URL parsing leaves it, percent-decoded, whether the
// address is written as the transport writes it or otherwise.
TEST(SchemeRequest, CommandIsTheParsedPathDecoded) {
    const struct {
        std::string_view uri;
        std::string_view command;  // empty: not a call
    } cases[] = {
        {"tallowick-bridge://localhost/plugin%3Aapp%7Cversion", "plugin:app|version"},
        {"tallowick-bridge://localhost/plugin%3awindow%7cset_title", "plugin:window|set_title"},
        {"tallowick-bridge://localhost/save", "save"},
        {"tallowick-bridge://localhost/a-b_c%2F", "a-b_c/"},
        {"tallowick-bridge://localhost/%00x%FF", std::string_view("\0x\xff", 3)},
        {"tallowick-bridge://localhost/a/../plugin%3Aapp%7Cname", "plugin:app|name"},
        {"tallowick-bridge://localhost/x/%2e%2E/plugin%3Aapp%7Cname", "plugin:app|name"},
        {"tallowick-bridge://localhost/a/%2e/b", "a/b"},
        {"tallowick-bridge://localhost/%2e", ""},
        {"tallowick-bridge://localhost/plugin:app|name", "plugin:app|name"},
        {"tallowick-bridge://localhost/a%", "a%"},
        {"tallowick-bridge://localhost/a%4", "a%4"},
        {"tallowick-bridge://localhost/a%zz", "a%zz"},
        {"tallowick-bridge://localhost/a b", "a b"},
        {"tallowick-bridge://localhost/x?y#z", "x"},
        {"tallowick-bridge://localhost:80/x", "x"},
        {"tallowick-bridge://LOCALHOST/x", ""},  // an opaque host: compared as it is
        {"TALLOWICK-BRIDGE://localhost/x", "x"},
    };
    for (const auto& c : cases) {
        const auto message = decode_scheme_request(post(c.uri, call_headers()));
        if (c.command.empty()) {
            EXPECT_FALSE(message.has_value()) << c.uri;
            continue;
        }
        ASSERT_TRUE(message.has_value()) << c.uri << ": " << message.error().message;
        EXPECT_EQ(message->command, c.command) << c.uri;
    }
}

TEST(SchemeRequest, RefusesWhatIsNotACall) {
    struct Case {
        const char* name;
        SchemeRequest request;
    };
    Headers no_callback = call_headers();
    std::erase_if(no_callback, [](const auto& h) { return h.first == "Tallowick-Callback"; });
    Headers bad_id = call_headers();
    bad_id[1].second = "4294967296";
    Headers negative_id = call_headers();
    negative_id[1].second = "-1";
    const Case cases[] = {
        {"GET", {"GET", "tallowick-bridge://localhost/x", call_headers(), ""}},
        {"other host", post("tallowick-bridge://elsewhere/x", call_headers())},
        {"other scheme", post("https://localhost/x", call_headers())},
        {"no command", post("tallowick-bridge://localhost/", call_headers())},
        {"no callback identifier", post("tallowick-bridge://localhost/x", no_callback)},
        {"identifier over 32 bits", post("tallowick-bridge://localhost/x", bad_id)},
        {"negative identifier", post("tallowick-bridge://localhost/x", negative_id)},
        {"JSON that does not parse", post("tallowick-bridge://localhost/x", call_headers(), "{")},
        {"JSON with a NUL byte", post("tallowick-bridge://localhost/x", call_headers(), "{}\0x"sv)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decode_scheme_request(c.request).has_value()) << c.name;
}

TEST(ChannelMessage, DecodesJsonAndRawPayloads) {
    const auto json = decode_channel_message(
        R"({"cmd":"plugin:path|join","callback":1,"error":2,"payload":{"paths":["a"]},)"
        R"("options":{"headers":{"X-A":"b"},"callSchemeBlocked":true},"key":"k","origin":"https://o"})");
    ASSERT_TRUE(json.has_value()) << json.error().message;
    EXPECT_EQ(json->command, "plugin:path|join");
    EXPECT_EQ(std::get<Json>(json->payload)["paths"][0], "a");
    EXPECT_EQ(json->extra_headers, (Headers{{"X-A", "b"}}));
    // The key and the origin come from the envelope: members of those names are no evidence.
    EXPECT_EQ(json->launch_key, "");
    EXPECT_EQ(json->origin, "");

    const auto raw = decode_channel_message(
        R"({"cmd":"c","callback":1,"error":2,"payload":[0,255,7],"raw":true,"key":"k","origin":"o"})");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(std::get<Bytes>(raw->payload), Bytes({0, 255, 7}));
}

TEST(ChannelMessage, NamesWhatIsWrongWithAMalformedMessage) {
    struct Case {
        std::string_view text;
        std::string_view expected_error;
    };
    const Case cases[] = {
        {"not json", "not JSON"},
        {"[1]", "not a JSON object"},
        {"{\"cmd\":\"c\",\"callback\":1,\"error\":2}\0x"sv, "NUL byte"},
        {"{\"cmd\":\"c\0\",\"callback\":1,\"error\":2}"sv, "NUL byte"},
        {R"({"callback":1,"error":2})", "\"cmd\""},
        {R"({"cmd":"","callback":1,"error":2})", "no command"},
        {R"({"cmd":"c","callback":-1,"error":2})", "\"callback\""},
        {R"({"cmd":"c","callback":1.5,"error":2})", "\"callback\""},
        {R"({"cmd":"c","callback":1,"error":4294967296})", "\"error\""},
        {R"({"cmd":"c","callback":1,"error":2,"raw":true,"payload":[256]})", "not a byte"},
        {R"({"cmd":"c","callback":1,"error":2,"raw":true,"payload":{}})", "array of byte values"},
        {R"({"cmd":"c","callback":1,"error":2,"options":[]})", "\"options\""},
        {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"a":1}}})", "header \"a\""},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_channel_message(c.text);
        ASSERT_FALSE(decoded.has_value()) << c.text;
        EXPECT_NE(decoded.error().message.find(c.expected_error), std::string::npos)
            << c.text << " -> " << decoded.error().message;
    }
}

// Arguments nested past the bound are refused while they are read, in words for the caller,
// on both channels; the channel's refusal names the error callback read from the text.
TEST(DeepPayloads, AreRefusedWhileTheyAreRead) {
    const auto deep = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    for (const std::size_t levels : {257uz, 1000uz, 1000000uz}) {
        SCOPED_TRACE(levels);
        const std::string body = R"({"event":"e","payload":)" + deep(levels) + "}";
        const auto scheme = decode_scheme_request(
            post("tallowick-bridge://localhost/plugin%3Aevent%7Cemit", call_headers(), body));
        ASSERT_FALSE(scheme.has_value());
        EXPECT_TRUE(scheme.error().refusal);
        EXPECT_EQ(scheme.error().message,
                  R"(invalid argument "payload" for event|emit: nested deeper than 256 levels)");

        const std::string text =
            R"({"cmd":"plugin:event|emit","callback":1,"error":2,"payload":)" + body + "}";
        for (const auto& channel :
             {decode_channel_message(text), decode_channel_message_in_full(text)}) {
            ASSERT_FALSE(channel.has_value());
            EXPECT_EQ(channel.error().message, scheme.error().message);
            EXPECT_EQ(channel.error().error_callback, 2u);
        }
    }
    const auto at_bound =
        decode_scheme_request(post("tallowick-bridge://localhost/plugin%3Aevent%7Cemit",
                                   call_headers(), R"({"event":"e","payload":)" + deep(256) + "}"));
    EXPECT_TRUE(at_bound.has_value());
    // Deep anywhere but in the payload: a malformed message.
    const auto in_options =
        decode_channel_message(R"({"cmd":"c","callback":1,"error":2,"options":)" + deep(300) + "}");
    ASSERT_FALSE(in_options.has_value());
    EXPECT_FALSE(in_options.error().refusal);
}

TEST(BinaryText, GivesOneBytePerCharacterOrNothing) {
    EXPECT_EQ(bytes_from_binary_text(""), Bytes{});
    EXPECT_EQ(bytes_from_binary_text("\x00"
                                     "A\x7f\xc2\x80\xc3\xbf"sv),
              (Bytes{0, 'A', 0x7f, 0x80, 0xff}));
    for (const std::string_view bad : {"\xc4\x80"sv, "\xe2\x82\xac"sv, "\xc3"sv,
                                       "\xc3"
                                       "A"sv,
                                       "\x80"sv}) {
        EXPECT_FALSE(bytes_from_binary_text(bad).has_value()) << bad;
    }
}

TEST(ChannelEnvelope, SplitsKeyOriginAndMessage) {
    const std::string key(kLaunchKeyLength, 'k');
    const std::string text = key + "https://o:1\n{\"cmd\":\"c\"}\n";
    const auto opened = open_channel_envelope(text);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->launch_key, key);
    EXPECT_EQ(opened->origin, "https://o:1");
    EXPECT_EQ(opened->message, "{\"cmd\":\"c\"}\n");

    const std::string opaque_text = key + "null\n";
    const auto opaque = open_channel_envelope(opaque_text);
    ASSERT_TRUE(opaque.has_value());
    EXPECT_EQ(opaque->origin, "null");
    EXPECT_EQ(opaque->message, "");

    const std::string refused[] = {
        "",
        key.substr(1),
        key + "https://o",                                        // no line break
        key.substr(1) + "\n",                                     // a key one short
        key + std::string(kMaximumOriginLength + 1, 'o') + "\n",  // an origin too long
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(open_channel_envelope(text).has_value()) << text.size();
    }
    EXPECT_TRUE(
        open_channel_envelope(key + std::string(kMaximumOriginLength, 'o') + "\n").has_value());
}

// The quick reading of usual messages and the full reading agree on every message; the
// quick one takes the usual ones and leaves the rest.
TEST(ChannelMessage, QuickAndFullReadingsAgree) {
    struct Case {
        std::string_view text;
        bool quick;  // read by the quick reading
    };
    const Case cases[] = {
        {R"({"cmd":"plugin:app|version","callback":3735928559,"error":1,"options":)"
         R"({"callSchemeBlocked":true},"payload":{},"raw":false})",
         true},
        {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"B":"2","A":"1"},"x":[1,{}]},)"
         R"("payload":{"a":[1,-2,3.5,"\u00e9",null,true,{"n":{"m":[]}}],"a":0}})",
         true},
        {R"({"cmd":"c","callback":1,"error":2,"payload":[0,255],"raw":true})", true},
        {R"({"cmd":"c","callback":1,"error":2,"payload":"text","raw":null,"options":null,)"
         R"("extra":{"deep":[[{"x":1}]]},"more":[1,[2]]})",
         true},
        {R"({"cmd":"c","callback":1,"error":2})", true},
        {R"({"cmd":"c","callback":1,"error":2,"payload":[[1]]})", true},
        {R"(  {"error":0,"callback":4294967295,"cmd":"c"}  )", true},
        // A message's own "key" and "origin" are members like any other, and ignored.
        {R"({"cmd":"c","callback":1,"error":2,"key":"k","origin":"https://o"})", true},
        // Left to the full reading: fields twice, other kinds of value, missing fields.
        {R"({"cmd":"a","cmd":"b","callback":1,"error":2})", false},
        {R"({"cmd":"c","callback":1,"error":2,"payload":1,"payload":{"x":1}})", false},
        {R"({"cmd":"c","callback":1,"error":2,"raw":true,"payload":[256]})", false},
        {R"({"cmd":"c","callback":1,"error":2,"raw":true})", false},
        {R"({"cmd":"c","callback":1,"error":2,"raw":"yes"})", false},
        {R"({"cmd":"c","callback":1,"error":2,"options":[]})", false},
        {R"({"cmd":"c","callback":1,"error":2,"options":"x"})", false},
        {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":[]}})", false},
        {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"a":1}}})", false},
        {R"({"cmd":1,"callback":1,"error":2})", false},
        {R"({"cmd":{},"callback":1,"error":2})", false},
        {R"({"cmd":"","callback":1,"error":2})", false},
        {R"({"cmd":"c","callback":-1,"error":2})", false},
        {R"({"cmd":"c","callback":1.0,"error":2})", false},
        {R"({"cmd":"c","callback":1,"error":4294967296})", false},
        {R"({"cmd":"c","callback":1,"error":2} x)", false},
        {R"({"cmd":"c","callback":1,"error":2)", false},
        {R"([{"cmd":"c","callback":1,"error":2}])", false},
        {R"("text")", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_plain_channel_message(c.text).has_value(), c.quick);
        const auto decoded = decode_channel_message(c.text);
        const auto full = decode_channel_message_in_full(c.text);
        ASSERT_EQ(decoded.has_value(), full.has_value());
        if (full) {
            EXPECT_EQ(*decoded, *full);
        } else {
            EXPECT_EQ(decoded.error().message, full.error().message);
        }
    }
}

}  // namespace
}  // namespace tallowick::shell::bridge
