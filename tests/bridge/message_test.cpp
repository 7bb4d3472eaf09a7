/*
 * Checks how calls from a page are decoded on two channels: a POST to an address of a custom
 * scheme, whose headers carry the identifiers, and a text message in JSON. Both give results with
 * the same fields (command, callback identifiers, JSON or raw payload, extra headers, key and
 * origin), or else an error with a text. Several tests run a table of cases through one decoder in
 * a loop. Two helpers build a request that is valid by default, so a case changes just the part it
 * is about. The base64 conversions and the splitting of the text channel's envelope are checked on
 * their own.
 */
#include "message.h"

#include <gtest/gtest.h>

namespace tallowick::shell::bridge {
namespace {

using namespace std::string_view_literals;

using namespace std::string_view_literals;

// The method and the default body are those of a valid call, so a case is refused for nothing but
// what it alters. The address and the body come in as views and are passed on: the texts behind
// them must last until the request is decoded.
SchemeRequest post(std::string_view uri, Headers headers, std::string_view body = "{}") {
    return {"POST", uri, std::move(headers), body};
}

// The headers of a complete call, with just the content type left to choose. One name is in lower
// case and must be recognised all the same, and 4294967295 is the highest identifier that fits 32
// bits. The decoder uses all of them but X-Extra, which it hands on. Keep the order: another test
// reaches the callback header by its index, 1.
Headers call_headers(std::string content_type = "application/json") {
    return {{"Content-Type", std::move(content_type)}, {"Tallowick-Callback", "17"},
            {"tallowick-error", "4294967295"},         {"Tallowick-Launch-Key", "key"},
            {"Origin", "https://trade.example"},       {"X-Extra", "yes"}};
}

TEST(SchemeRequest, DecodesCommandIdentifiersPayloadAndHeaders) {
    const auto message = decode_scheme_request(
        post("tallowick-bridge://localhost/plugin%3Aapp%7Cname", call_headers(), R"({"a":[1,2]})"));
    // GoogleTest evaluates the streamed text just when the assertion fails, so error() is not
    // called on a result that holds a value. ASSERT stops the test here because the lines below
    // dereference the result.
    ASSERT_TRUE(message.has_value()) << message.error().message;
    EXPECT_EQ(message->command, "plugin:app|name");
    EXPECT_EQ(message->callback, 17u);
    EXPECT_EQ(message->error, 4294967295u);
    // std::get throws if the payload holds the other alternative, so this also checks that
    // application/json led to Json and not to Bytes.
    EXPECT_EQ(std::get<Json>(message->payload), Json::parse(R"({"a":[1,2]})"));
    EXPECT_EQ(message->launch_key, "key");
    EXPECT_EQ(message->origin, "https://trade.example");
    // Compares the whole list: a header the decoder has used itself, such as Content-Type or
    // Origin, would fail this if it were left in.
    EXPECT_EQ(message->extra_headers, (Headers{{"X-Extra", "yes"}}));
}

TEST(SchemeRequest, KeepsRawBytesAsTheyCame) {
    // The length is given because the body starts with a NUL byte, where a string made from the
    // bare literal would end, leaving it empty. The 5 counts the NUL, 0xff, 0x80, the space and
    // the brace; as JSON these bytes would not parse, so they can pass as raw bytes alone.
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
    // Dot segments are resolved whether escaped or not: in /x/%2e%2E/plugin%3Aapp%7Cname the
    // escaped segment counts as "..", takes x away with it, and the rest decodes to
    // plugin:app|name. An escaped slash does not separate segments but ends up in the command, as
    // a-b_c%2F shows. An escape that is cut short or has no hexadecimal digits stays as written.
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
        // The empty text is free to mean a refusal because no call has an empty command: an
        // address that ends at the slash is refused as well.
        if (c.command.empty()) {
            EXPECT_FALSE(message.has_value()) << c.uri;
            continue;
        }
        // Ends the whole test and not just this case, since the next line needs the value.
        ASSERT_TRUE(message.has_value()) << c.uri << ": " << message.error().message;
        EXPECT_EQ(message->command, c.command) << c.uri;
    }
}

// The requests made by post() differ from a valid call in one respect each. The test checks that
// they are refused, not the text of the error, so a case with a second fault would pass without
// proving its name.
TEST(SchemeRequest, RefusesWhatIsNotACall) {
    struct Case {
        const char* name;
        SchemeRequest request;
    };
    Headers no_callback = call_headers();
    // Matches the name exactly as call_headers() spells it. If the spelling there changed, nothing
    // would be erased and the case would be a valid call.
    std::erase_if(no_callback, [](const auto& h) { return h.first == "Tallowick-Callback"; });
    Headers bad_id = call_headers();
    // Index 1 is the callback header. 4294967296 is 2^32, one past the highest identifier; a
    // reader that wrapped around would take it for 0.
    bad_id[1].second = "4294967296";
    Headers negative_id = call_headers();
    negative_id[1].second = "-1";
    // The body with a NUL needs its sv suffix: as a plain literal it would be cut at the NUL, and
    // the {} that is left is valid JSON.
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
    // Of the options, the headers show in the result; the other member there must not get in the
    // way of decoding.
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

    // "raw" decides how the array is read: with it the numbers are byte values, here with both
    // ends of the range, 0 and 255; without it an array stays Json.
    const auto raw = decode_channel_message(
        R"({"cmd":"c","callback":1,"error":2,"payload":[0,255,7],"raw":true,"key":"k","origin":"o"})");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(std::get<Bytes>(raw->payload), Bytes({0, 255, 7}));
}

// Each expected text is a part of the error, looked up with find, so the wording around it may
// change. It must not be empty, since an empty text is found in any string.
TEST(ChannelMessage, NamesWhatIsWrongWithAMalformedMessage) {
    struct Case {
        std::string_view text;
        std::string_view expected_error;
    };
    // The sv suffix keeps the NUL bytes in the text. One stands after the object and one inside a
    // value, and both are reported as a NUL byte rather than as bad JSON. 4294967296 and 256 are
    // one past the top of an identifier and of a byte.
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
        {R"({"cmd":"c","callback":1,"error":2,"options":"x"})", "\"options\""},
        {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":[]}})", "\"headers\" option"},
        {R"({"cmd":"c","callback":1,"error":2,"raw":"yes"})", "\"raw\""},
        {R"({"cmd":"c","callback":1,"error":2,"raw":true})", "array of byte values"},
        {R"({"cmd":{},"callback":1,"error":2})", "\"cmd\""},
        {R"({"cmd":"c","callback":1,"error":2} x)", "not JSON"},
        {R"({"cmd":"c","callback":1,"error":2)", "not JSON"},
        {R"("text")", "not a JSON object"},
        {"", "not JSON"},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_channel_message(c.text);
        // Has to come before error() is read below, which needs a result without a value.
        ASSERT_FALSE(decoded.has_value()) << c.text;
        EXPECT_NE(decoded.error().message.find(c.expected_error), std::string::npos)
            << c.text << " -> " << decoded.error().message;
    }
}

// Arguments nested past the bound are refused while they are read, in words for the caller,
// on both channels; the channel's refusal names the error callback read from the text.
TEST(DeepPayloads, AreRefusedWhileTheyAreRead) {
    // For 2 levels this gives [[]], valid JSON at any size, so its depth is the one thing to
    // object to.
    const auto deep = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    // 257 is one past the bound. A million levels would be likely to exhaust the stack of a reader
    // that recursed without a limit.
    for (const std::size_t levels : {257uz, 1000uz, 1000000uz}) {
        SCOPED_TRACE(levels);
        // Depth is counted from the argument's own value: the object around it adds no level, as
        // 256 arrays in the same object are accepted below.
        const std::string body = R"({"event":"e","payload":)" + deep(levels) + "}";
        const auto scheme = decode_scheme_request(
            post("tallowick-bridge://localhost/plugin%3Aevent%7Cemit", call_headers(), body));
        ASSERT_FALSE(scheme.has_value());
        // The flag tells a refusal worded for the caller from a malformed message, for which it is
        // false.
        EXPECT_TRUE(scheme.error().refusal);
        EXPECT_EQ(scheme.error().message,
                  R"(invalid argument "payload" for event|emit: nested deeper than 256 levels)");

        // The scheme's body becomes the payload member here, one object further in, and must still
        // give the same error text: the count does not depend on the channel.
        const std::string text =
            R"({"cmd":"plugin:event|emit","callback":1,"error":2,"payload":)" + body + "}";
        const auto channel = decode_channel_message(text);
        ASSERT_FALSE(channel.has_value());
        EXPECT_EQ(channel.error().message, scheme.error().message);
        EXPECT_EQ(channel.error().error_callback, 2u);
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

TEST(Base64Bytes, EncodesAndDecodesPaddedStandardBase64OrNothing) {
    struct Case {
        std::string_view text;
        Bytes bytes;
    };
    // Each pair is checked in both directions. The sizes from 0 to 4 bytes take in every ending:
    // no padding, one padding character and two.
    const Case cases[] = {
        {"", {}},
        {"AA==", {0}},
        {"AP8=", {0, 0xff}},
        {"AP8A", {0, 0xff, 0}},
        {"+/+/", {0xfb, 0xff, 0xbf}},
        {"QUJDRA==", {'A', 'B', 'C', 'D'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytes_from_base64(c.text), c.bytes) << c.text;
        EXPECT_EQ(base64_of(c.bytes), c.text);
    }
    // Unpadded, too short, padding inside, another alphabet, white space, bits left over.
    for (const std::string_view bad : {"AA"sv, "A"sv, "A==="sv, "===="sv, "AA==AA=="sv, "-_8="sv,
                                       "AP8 "sv, "AP\n8"sv, "AB=="sv, "AP9="sv, "\0AAA"sv}) {
        EXPECT_FALSE(bytes_from_base64(bad).has_value()) << bad;
    }
    // Every byte value, as the page's engine writes it.
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    // 256 bytes are 85 groups of three and one byte over, so the text ends in two padding
    // characters.
    const std::string encoded =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BB"
        "QkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKD"
        "hIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TF"
        "xsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";
    EXPECT_EQ(bytes_from_base64(encoded), all);
    EXPECT_EQ(base64_of(all), encoded);
}

// An envelope is a key of fixed length, with no separator after it, then the origin up to a line
// break, then the message.
TEST(ChannelEnvelope, SplitsKeyOriginAndMessage) {
    const std::string key(kLaunchKeyLength, 'k');
    const std::string text = key + "https://o:1\n{\"cmd\":\"c\"}\n";
    const auto opened = open_channel_envelope(text);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->launch_key, key);
    EXPECT_EQ(opened->origin, "https://o:1");
    // The first line break is the separator; the one at the end belongs to the message and stays
    // in it.
    EXPECT_EQ(opened->message, "{\"cmd\":\"c\"}\n");

    // The origin may be the word null and the message may be empty: opening an envelope does not
    // judge whether the message is a call.
    const std::string opaque_text = key + "null\n";
    const auto opaque = open_channel_envelope(opaque_text);
    ASSERT_TRUE(opaque.has_value());
    EXPECT_EQ(opaque->origin, "null");
    EXPECT_EQ(opaque->message, "");

    // In the key that is one short, the line break falls on the key's last place, so none is left
    // to end the origin.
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
    // The limit itself is allowed; the case above goes one character past it.
    EXPECT_TRUE(
        open_channel_envelope(key + std::string(kMaximumOriginLength, 'o') + "\n").has_value());
}

// Every shape of a message the transport or a page may send is read whole: members in any
// order, absent or null optional ones, members of other names, a member given twice (the
// last one counts).
TEST(ChannelMessage, ReadsEveryShapeOfAWellFormedMessage) {
    // The identifiers default to 1 and 2, so a case names them just when its text has others.
    struct Case {
        std::string_view text;
        Json payload;
        Headers headers;
        std::uint32_t callback = 1;
        std::uint32_t error = 2;
    };
    // 3735928559 is above 2147483647 and would not survive a signed 32-bit integer; 0 is a valid
    // identifier. A payload left out reads as an empty object, and a null "raw" as false. Headers
    // written B then A are expected as A then B.
    const Case cases[] = {
        {R"({"cmd":"c","callback":3735928559,"error":0,"options":)"
         R"({"callSchemeBlocked":true},"payload":{},"raw":false})",
         Json::object(),
         {},
         3735928559u,
         0},
        {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"B":"2","A":"1"},"x":[1,{}]},)"
         R"("payload":{"a":[1,-2,3.5,"\u00e9",null,true,{"n":{"m":[]}}]}})",
         Json::parse(R"({"a":[1,-2,3.5,"\u00e9",null,true,{"n":{"m":[]}}]})"),
         {{"A", "1"}, {"B", "2"}}},
        {R"({"cmd":"c","callback":1,"error":2,"payload":"text","raw":null,"options":null,)"
         R"("extra":{"deep":[[{"x":1}]]},"more":[1,[2]]})",
         "text",
         {}},
        {R"(  {"error":2,"callback":1,"cmd":"c"}  )", Json::object(), {}},
        {R"({"cmd":"c","callback":1,"error":2,"payload":[[1]]})", Json::parse("[[1]]"), {}},
        {R"({"cmd":"c","callback":1,"error":2,"payload":1,"payload":{"x":1}})",
         Json::parse(R"({"x":1})"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = decode_channel_message(c.text);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
        EXPECT_EQ(decoded->command, "c");
        EXPECT_EQ(decoded->callback, c.callback);
        EXPECT_EQ(decoded->error, c.error);
        EXPECT_EQ(std::get<Json>(decoded->payload), c.payload);
        EXPECT_EQ(decoded->extra_headers, c.headers);
    }
    // Kept out of the table because the loop expects the command "c" from each case.
    const auto twice = decode_channel_message(R"({"cmd":"a","cmd":"b","callback":1,"error":2})");
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->command, "b");
}

}  // namespace
}  // namespace tallowick::shell::bridge
