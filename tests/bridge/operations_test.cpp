// The window, webview and image groups in the core: which window or monitor a call means,
// the shapes of the answers, the checks on arguments and on pictures, against a host that
// reports fixed facts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "groups.h"
#include "image.h"
#include "page_environment.h"
#include "permission_catalogue.h"

namespace tallowick::shell::bridge {
namespace {

// Two monitors side by side, the right one primary and scaled; one window "main" on it.
class FactsHost final : public Host {
public:
    // Scripts sent to a page are dropped here, since the tests read the answers through the
    // responders.
    void evaluate_script(std::string_view, std::string) override {}
    std::expected<void, std::string> toggle_maximize(std::string_view) override { return {}; }

    std::vector<std::string> window_labels() override { return {"main"}; }
    // The trailing 1 is the index of the primary monitor. Each work area differs from its
    // monitor's bounds (1040 rows of 1080, and 1410 rows starting at 30), so an answer that mixed
    // the two up would not match.
    Monitors monitors() override {
        return {{{"DP-1", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1040}}, 1},
                 {"HDMI-1", {{1920, 0}, {2560, 1440}}, {{1920, 30}, {2560, 1410}}, 2}},
                1};
    }
    // The error text matters as well as the failure: the refusal test compares it word for word
    // with what the page receives.
    std::expected<WindowFacts, std::string> window_facts(std::string_view label) override {
        if (label != "main")
            return std::unexpected("there is no window \"" + std::string(label) + "\"");
        // Facts not set below, such as maximized, minimized and always on top, keep their
        // defaults, and the query test expects false for those.
        WindowFacts facts;
        facts.title = "Tallowick";
        facts.outer_position = position;
        // An error in `position` is copied here, so one assignment makes both positions fail.
        // Otherwise the inner area starts 80 below the outer one (66 + 80 = 146), which agrees
        // with the sizes: 1000 - 920 = 80.
        facts.inner_position =
            position ? std::expected<Point, std::string>(Point{2010, 146}) : position;
        facts.outer_size = {1600, 1000};
        facts.inner_size = {1600, 920};
        facts.scale_factor = 2;
        // An index into monitors(), so the window is on HDMI-1 and current_monitor must answer
        // with that one.
        facts.monitor = 1;
        facts.focused = true;
        facts.resizable = true;
        facts.maximizable = true;
        facts.minimizable = true;
        facts.closable = true;
        facts.decorated = true;
        facts.enabled = true;
        facts.visible = true;
        return facts;
    }
    // The negative x lies left of both monitors, so the answer has to keep its sign.
    std::expected<Point, std::string> cursor_position() override { return Point{-5, 7}; }
    // Stores the callback instead of calling it, so that a test decides when the answer comes. A
    // second request replaces the first, so just one can be pending.
    void theme(std::string_view, std::function<void(Theme)> done) override {
        pending_theme = std::move(done);
    }
    std::vector<WebViewPlace> web_views() override { return {{"main", "main"}}; }
    std::expected<Rect, std::string> webview_bounds(std::string_view label) override {
        if (label != "main")
            return std::unexpected("there is no web view \"" + std::string(label) + "\"");
        return Rect{{0, 80}, {1600, 920}};
    }
    // Nothing is decoded: the picture takes its size from the inspected header and each byte is 7.
    // That lets the tests use files whose compressed data is made up. The width is widened to
    // size_t first so that the product is not computed in 32 bits.
    std::expected<Image, std::string> decode_image(const EncodedImageInfo& info,
                                                   std::span<const std::uint8_t> data) override {
        // A copy is kept because the span only borrows the caller's bytes. The tests use this list
        // to prove what did, and what did not, get as far as the decoder.
        decoded.emplace_back(data.begin(), data.end());
        return Image{info.width, info.height,
                     std::vector<std::uint8_t>(std::size_t{info.width} * info.height * 4, 7)};
    }

    // A test may replace this with an error to play a platform that cannot report positions.
    std::expected<Point, std::string> position = Point{2010, 66};
    std::function<void(Theme)> pending_theme;
    std::vector<Bytes> decoded;
};

// `answered` is kept apart from the reply because a default Reply alone would not show whether the
// responder had been called at all.
struct Outcome {
    bool answered = false;
    Reply reply;
};

// The fixture calls operations straight from their group tables, without the message parsing and
// permission checks that the last test in this file goes through. GoogleTest builds a new fixture
// for each test, so kept images and recorded decodes do not carry over.
class OperationsTest : public ::testing::Test {
protected:
    OperationsTest() {
        groups_["window"] = window_group(host_);
        groups_["webview"] = webview_group(host_);
        groups_["image"] = image_group(host_, resources_);
    }

    // Runs "<group>|<operation>" from the window "main" with `payload` and `headers`.
    Outcome call(std::string_view group, std::string_view operation,
                 Payload payload = Json::object(), Headers headers = {}) {
        // Shared between this function and the responder, because an operation may keep its
        // responder after returning, as theme does. A reference to a local would dangle then. The
        // caller receives a copy made on return, so an answer that comes later is not visible in
        // it.
        auto outcome = std::make_shared<Outcome>();
        BridgeMessage message;
        message.payload = std::move(payload);
        message.extra_headers = std::move(headers);
        const Caller caller{"main", "main"};
        Call c{group, operation, message, caller,
               Responder(
                   [outcome](Reply reply) {
                       outcome->answered = true;
                       outcome->reply = std::move(reply);
                   },
                   [] {})};
        // An unknown group makes at() throw, which fails the test; an unknown operation is
        // reported below with its name.
        const auto& operations = groups_.at(std::string(group));
        const auto found = operations.find(operation);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the next line keeps the end iterator from being dereferenced. The outcome then
        // comes back unanswered.
        EXPECT_NE(found, operations.end()) << operation;
        if (found != operations.end()) found->second(c);
        return *outcome;
    }

    // A reply of another kind, such as an error text, becomes a marker string, so the comparison
    // fails with a readable value instead of std::get throwing.
    static Json json_of(const Outcome& outcome) {
        const Json* json = std::get_if<Json>(&outcome.reply.body);
        return json != nullptr ? *json : Json("<not JSON>");
    }
    // Needs both a failed reply and a text body. A success that happens to carry text gives the
    // marker and so cannot pass for the expected error.
    static std::string error_of(const Outcome& outcome) {
        const Text* text = std::get_if<Text>(&outcome.reply.body);
        return !outcome.reply.ok && text != nullptr ? text->value : "<no error>";
    }

    // The host and the resources are declared before the groups built from them, so they are
    // destroyed after them.
    FactsHost host_;
    ResourceTable resources_;
    std::map<std::string, OperationGroup> groups_;
};

const Json kLeftMonitor = Json::parse(R"({"name":"DP-1","position":{"x":0,"y":0},
    "size":{"width":1920,"height":1080},
    "workArea":{"position":{"x":0,"y":0},"size":{"width":1920,"height":1040}},
    "scaleFactor":1.0})");
const Json kRightMonitor = Json::parse(R"({"name":"HDMI-1","position":{"x":1920,"y":0},
    "size":{"width":2560,"height":1440},
    "workArea":{"position":{"x":1920,"y":30},"size":{"width":2560,"height":1410}},
    "scaleFactor":2.0})");

TEST_F(OperationsTest, WindowAndWebviewQueriesAnswerFromTheHostsFacts) {
    struct Case {
        std::string_view group;
        std::string_view operation;
        // Left as {} this is a null Json, which the loop turns into an empty object, because the
        // operations take an object of named arguments.
        Json args;
        Json expected;
    };
    // Monitor bounds include their left and top edges but not their right and bottom ones: x
    // 1919.5 is still on the left monitor, 1920 is on the right one, and y 1440 is on neither,
    // which gives null. A missing label and a null label both mean the calling window, "main".
    const Case cases[] = {
        {"window", "available_monitors", {}, Json::array({kLeftMonitor, kRightMonitor})},
        {"window", "primary_monitor", {}, kRightMonitor},
        {"window", "current_monitor", {}, kRightMonitor},
        {"window", "current_monitor", {{"label", "main"}}, kRightMonitor},
        {"window", "monitor_from_point", {{"x", 0}, {"y", 0}}, kLeftMonitor},
        {"window", "monitor_from_point", {{"x", 1919.5}, {"y", 1079}}, kLeftMonitor},
        {"window", "monitor_from_point", {{"x", 1920}, {"y", 1200}}, kRightMonitor},
        {"window", "monitor_from_point", {{"x", 1920}, {"y", 1440}}, nullptr},
        {"window", "monitor_from_point", {{"x", -1}, {"y", 10}}, nullptr},
        {"window", "cursor_position", {}, {{"x", -5}, {"y", 7}}},
        {"window", "get_all_windows", {}, {"main"}},
        {"window", "outer_position", {}, {{"x", 2010}, {"y", 66}}},
        {"window", "inner_position", {{"label", nullptr}}, {{"x", 2010}, {"y", 146}}},
        {"window", "outer_size", {}, {{"width", 1600}, {"height", 1000}}},
        {"window", "inner_size", {}, {{"width", 1600}, {"height", 920}}},
        {"window", "scale_factor", {}, 2.0},
        {"window", "title", {}, "Tallowick"},
        {"window", "is_focused", {}, true},
        {"window", "is_maximized", {}, false},
        {"window", "is_minimized", {}, false},
        {"window", "is_resizable", {}, true},
        {"window", "is_always_on_top", {}, false},
        {"window", "is_visible", {}, true},
        {"webview",
         "get_all_webviews",
         {},
         Json::parse(R"([{"label":"main","windowLabel":"main"}])")},
        {"webview", "webview_position", {}, {{"x", 0}, {"y", 80}}},
        {"webview", "webview_size", {{"label", "main"}}, {{"width", 1600}, {"height", 920}}},
        {"webview", "internal_toggle_devtools", {}, nullptr},
    };
    for (const Case& c : cases) {
        const Outcome outcome =
            call(c.group, c.operation, c.args.is_null() ? Json::object() : c.args);
        // Stops at the first unanswered query, since the reply checked below would be just a
        // default value.
        ASSERT_TRUE(outcome.answered) << c.operation;
        EXPECT_TRUE(outcome.reply.ok) << c.operation << ": " << error_of(outcome);
        EXPECT_EQ(json_of(outcome), c.expected) << c.operation << " " << c.args;
    }
}

TEST_F(OperationsTest, WindowAndWebviewQueriesRefuseBadArgumentsClearly) {
    struct Case {
        std::string_view group;
        std::string_view operation;
        // A Payload rather than a Json, because one row sends raw bytes to an operation that takes
        // named arguments.
        Payload payload;
        std::string error;
    };
    // The theme row must fail at once: the fake host never answers a theme request by itself, so a
    // label checked too late would leave the call unanswered. A missing "y" and an "x" given as
    // text get the same kind of message, and numbers in quotes are not converted.
    const Case cases[] = {
        {"window", "title", Json{{"label", "other"}}, "there is no window \"other\""},
        {"window", "is_focused", Json{{"label", 3}},
         "invalid argument \"label\" for window|is_focused: expected a text or null"},
        {"window", "current_monitor", Json{{"label", "x"}}, "there is no window \"x\""},
        {"window", "theme", Json{{"label", "x"}}, "there is no window \"x\""},
        {"window", "monitor_from_point", Json{{"x", 1}},
         "invalid argument \"y\" for window|monitor_from_point: expected a number"},
        {"window", "monitor_from_point", Json{{"x", "1"}, {"y", 1}},
         "invalid argument \"x\" for window|monitor_from_point: expected a number"},
        {"window", "outer_size", Bytes{1, 2},
         "window|outer_size takes JSON arguments, not raw bytes"},
        {"window", "inner_size", Json::array(),
         "window|inner_size takes an object of named arguments"},
        {"webview", "webview_size", Json{{"label", "side"}}, "there is no web view \"side\""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = call(c.group, c.operation, c.payload);
        ASSERT_TRUE(outcome.answered) << c.operation;
        EXPECT_EQ(error_of(outcome), c.error) << c.operation;
    }
}

TEST_F(OperationsTest, PositionsThePlatformCannotGiveAreErrors) {
    // window_facts still succeeds after this; the error sits inside the two position fields.
    host_.position = std::unexpected("not on this display");
    for (std::string_view operation : {"outer_position", "inner_position"}) {
        EXPECT_EQ(error_of(call("window", operation)), "not on this display") << operation;
    }
    // One fact that cannot be had must not spoil the others: the size comes from the same
    // window_facts call and is still answered.
    EXPECT_TRUE(call("window", "outer_size").reply.ok);
}

TEST_F(OperationsTest, ThemeIsAnsweredWhenTheHostKnows) {
    struct Case {
        Theme theme;
        Json expected;
    };
    for (const Case& c : {Case{Theme::dark, "dark"}, Case{Theme::light, "light"}}) {
        // The call is built by hand because call() returns a copy taken before the late answer
        // arrives. The empty optional stands for "not answered yet".
        auto outcome = std::make_shared<std::optional<Reply>>();
        BridgeMessage message;
        const Caller caller{"main", "main"};
        Call theme_call{"window", "theme", message, caller,
                        Responder([outcome](Reply reply) { *outcome = std::move(reply); }, [] {})};
        // On return the responder lives on inside the callback stored by the host, and it shares
        // ownership of `outcome`.
        groups_["window"].at("theme")(theme_call);
        EXPECT_FALSE(outcome->has_value()) << "answered before the host knew";
        // Calling an empty std::function would throw, so the test stops here if the operation
        // never asked the host.
        ASSERT_TRUE(host_.pending_theme);
        // Plays the part of the platform reporting its theme; the reply must be there as soon as
        // this returns.
        host_.pending_theme(c.theme);
        ASSERT_TRUE(outcome->has_value());
        EXPECT_EQ(std::get<Json>((*outcome)->body), c.expected);
    }
}

// --- Pictures ----------------------------------------------------------------------------

TEST(ImageSize, BoundsEveryPicture) {
    struct Case {
        // 64-bit sides let the table try values that no 32-bit header field could hold.
        std::uint64_t width;
        std::uint64_t height;
        bool allowed;
    };
    // Two limits apply: 16384 a side, and 64 MiB at 4 bytes a pixel. 4096 x 4096 x 4 is exactly 64
    // MiB and passes; one more row does not. The last row guards against overflow: in 64 bits the
    // product of the two sides wraps round to 1, which would look like a tiny picture.
    const Case cases[] = {
        {1, 1, true},          {16384, 1024, true}, {4096, 4096, true},    {0, 1, false},
        {1, 0, false},         {16385, 1, false},   {1, 16385, false},     {16384, 1025, false},
        {4096, 4097, false},   {8192, 8192, false}, {16384, 16384, false}, {1ull << 40, 1, false},
        {~0ull, ~0ull, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_image_size(c.width, c.height).has_value(), c.allowed)
            << c.width << "x" << c.height;
    }
    // 16385x1 needs just 65540 bytes, so this is the side limit at work. In the next check both
    // sides are at their limit and the total, 1 GiB, is what fails.
    EXPECT_EQ(check_image_size(16385, 1).error(),
              "the image is too large: 16385x1 pixels (at most 16384 a side)");
    EXPECT_EQ(check_image_size(16384, 16384).error(),
              "the image is too large: 16384x16384 pixels need more than 64 MiB");
}

TEST(ImageSize, RawPixelsMustFillThePictureExactly) {
    // 2 x 3 pixels of 4 bytes make 24. One byte less and one byte more are both refused.
    EXPECT_TRUE(make_image(2, 3, Bytes(24)).has_value());
    EXPECT_EQ(make_image(2, 3, Bytes(23)).error(),
              "the RGBA data has 23 bytes; a 2x3 image needs 24");
    EXPECT_FALSE(make_image(2, 3, Bytes(25)).has_value());
    // No bytes is the exact length for a 0x3 picture, so the refusal has to come from the size
    // check and not from the length.
    EXPECT_FALSE(make_image(0, 3, Bytes()).has_value());
}

// A PNG's chunks as the core walks them: the header, image data chunks of these sizes
// (their bytes and CRCs are not looked at here), the end chunk.
Bytes png_header(std::uint32_t width, std::uint32_t height,
                 std::initializer_list<std::uint8_t> image_data_sizes = {2}) {
    // The signature takes bytes 0 to 7, the chunk length 8 to 11 and the chunk type 12 to 15.
    // Width and height follow at 16 and 20, and the header chunk ends at 33 with its CRC. The
    // cases below that cut or alter the file rely on these offsets.
    Bytes data = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t value : {width, height}) {
        // PNG numbers are big-endian: 640 is written as 0, 0, 2, 0x80.
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back((value >> shift) & 0xFF);
    }
    // Eight bits a channel, colour type 6 (RGBA), then the default compression and filter methods
    // and no interlacing.
    data.insert(data.end(), {8, 6, 0, 0, 0});
    data.insert(data.end(), {0, 0, 0, 0});  // the header's CRC (not checked here)
    for (const std::uint8_t size : image_data_sizes) {
        // Just the lowest byte of the length is filled, which is enough because the sizes are
        // 8-bit values.
        data.insert(data.end(), {0, 0, 0, size, 'I', 'D', 'A', 'T'});
        // Inserts `size` copies of 0x78; a size of 0 leaves a chunk that is present but empty.
        data.insert(data.end(), size, 0x78);
        data.insert(data.end(), {0, 0, 0, 0});
    }
    // The end chunk has no data, just its length, type and CRC, so dropping the file's last byte
    // cuts into that CRC.
    data.insert(data.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return data;
}

// Low byte first, and bits above the sixteenth are dropped: 300 (0x012C) becomes 2C 01.
Bytes le16(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}
// A negative argument is converted to its two's complement form, so -17 becomes EF FF FF FF.
// bmp_header relies on this for heights below zero.
Bytes le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
// Each argument becomes a Bytes of its own, so the spelling matters: {24} is one byte of value 24,
// while Bytes(24) is 24 zero bytes.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
// The first `size` bytes of `data`.
Bytes cut_to(Bytes data, std::size_t size) {
    // A `size` beyond the data would add zeros instead of cutting, so callers have to pass a
    // smaller one.
    data.resize(size);
    return data;
}
// `data` without its last `count` bytes.
Bytes without_last(Bytes data, std::size_t count) {
    // `count` must not exceed the length: the unsigned subtraction would wrap round and ask for an
    // enormous size.
    data.resize(data.size() - count);
    return data;
}

Bytes bmp_header(std::uint32_t header_size, std::int32_t width, std::int32_t height) {
    // The file header is 14 bytes, and the pixel offset of 54 is that plus a 40-byte DIB header.
    // The file size field stays 0 and no pixels follow; the accepted cases show that neither stops
    // the size from being read.
    Bytes file = cat({{'B', 'M'}, le32(0), le32(0), le32(54), le32(header_size)});
    // The old 12-byte header holds its sides in 16 bits, so a reader has to choose the layout by
    // the header size before it reads them.
    if (header_size == 12) return cat({file, le16(width), le16(height), le16(1), le16(24)});
    // Always 40 bytes of header, even when `header_size` says 124: the fields that matter here sit
    // at the same places in both. A negative height means rows stored from the top down, and its
    // size without the sign is the picture's height.
    return cat({file, le32(width), le32(height), le16(1), le16(32), Bytes(24)});
}

// Builds the segments that a reader must step over to find the frame. A segment's length counts
// its own two bytes, so the 16 after FF E0 covers the length and the 14 bytes that follow.
Bytes jpeg(std::uint32_t width, std::uint32_t height, bool with_frame = true) {
    Bytes data = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    // The table segment ends at byte 27, so cutting the file to 26 bytes breaks it off before the
    // frame is reached.
    data.insert(data.end(), {0xFF, 0xFF, 0xDB, 0, 4, 0, 0});  // a fill byte, then a table
    if (with_frame) {
        // Marker C2 is a progressive frame, so a reader that accepts just the baseline marker C0
        // would fail here. The height is stored before the width, and 1024x768 would show a swap.
        data.insert(data.end(),
                    {0xFF, 0xC2, 0, 11, 8, static_cast<std::uint8_t>(height >> 8),
                     static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
                     static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
        // The FF 00 inside the scan is a stuffed data byte, not a marker; the picture ends at FF
        // D9. Removing the last two bytes takes exactly that end marker away.
        data.insert(data.end(), {0xFF, 0xDA, 0, 2, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD9});
    } else {
        // The scan starts without a frame before it, so no size can be known and the search has to
        // end in an error.
        data.insert(data.end(), {0xFF, 0xDA, 0, 2});
    }
    return data;
}

// An icon file with one icon whose directory entry says 16x16 and whose data is `icon`.
Bytes ico_with(const Bytes& icon) {
    // The directory takes 6 bytes and its one entry 16, which puts the icon at offset 22. The
    // entry's 16x16 stays the same whatever `icon` holds, so a size taken from the entry instead
    // of the icon is noticed.
    return cat({{0, 0, 1, 0},
                le16(1),
                {16, 16, 0, 0},
                le16(1),
                le16(32),
                le32(icon.size()),
                le32(22),
                icon});
}

// Formats are told apart by content, and the checks go past the size fields: a PNG without its end
// chunk, a GIF without its trailer and a JPEG without its end marker are refused. For an icon the
// size comes from the picture inside it, so a 300x200 PNG behind a 16x16 entry counts as 300x200.
TEST(EncodedImage, HeadersGiveFormatAndSizeBeforeDecoding) {
    struct Case {
        const char* name;
        Bytes data;
        std::optional<EncodedImageInfo> expected;
        std::string error;
    };
    // A DIB header: size, width, height (the mask included), planes, bits a pixel, ...
    const auto dib = [](std::uint32_t side, std::uint16_t bits) {
        // The stored height covers the colour rows and the mask rows: side 64 is written as 64x128
        // and has to come out as 64x64. The bit count sits at offset 14, past the end of the
        // 12-byte header that one case uses.
        return cat({le32(40), le32(side), le32(side * 2), le16(1), le16(bits), Bytes(24)});
    };
    const Bytes dib_64 = dib(64, 32);
    // A GIF's size must cover its frames as well as its screen: offset 5 plus width 40000 gives
    // 40005, although the screen is 10 wide. Frames at 2 + 8 and 3 + 7 just reach the edge and
    // leave 10x10. Colour tables have to be skipped on the way: 0x80 announces two global colours
    // (6 bytes) and 0x81 four local ones (12 bytes).
    const Case cases[] = {
        {"png", png_header(640, 480), EncodedImageInfo{ImageFormat::png, 640, 480}, ""},
        {"png header cut short", cut_to(png_header(640, 480), 20), std::nullopt,
         "the PNG image's header is cut short"},
        {"png chunks cut short", without_last(png_header(640, 480), 1), std::nullopt,
         "the PNG image is cut short"},
        {"png without an end chunk", cut_to(png_header(640, 480), 33), std::nullopt,
         "the PNG image is cut short"},
        {"png without IHDR first",
         [] {
             Bytes d = png_header(1, 1);
             // Byte 12 is the first letter of the first chunk's type, so the chunk keeps its
             // length but is no longer IHDR.
             d[12] = 'X';
             return d;
         }(),
         std::nullopt, "the PNG image does not start with its header chunk"},
        {"png too wide", png_header(20000, 1), std::nullopt,
         "the image is too large: 20000x1 pixels (at most 16384 a side)"},
        {"png too many pixels", png_header(16384, 16384), std::nullopt,
         "the image is too large: 16384x16384 pixels need more than 64 MiB"},
        {"png of 64 MiB", png_header(4096, 4096), EncodedImageInfo{ImageFormat::png, 4096, 4096},
         ""},
        {"png just over 64 MiB", png_header(4096, 4097), std::nullopt,
         "the image is too large: 4096x4097 pixels need more than 64 MiB"},
        {"png with an empty image data chunk", png_header(3, 2, {0}), std::nullopt,
         "the PNG image holds no image data"},
        {"png without image data chunks", png_header(3, 2, {}), std::nullopt,
         "the PNG image holds no image data"},
        {"png with an empty image data chunk among others", png_header(3, 2, {0, 5}),
         EncodedImageInfo{ImageFormat::png, 3, 2}, ""},
        {"ico holding a png without image data", ico_with(png_header(16, 16, {0})), std::nullopt,
         "the PNG image holds no image data"},
        {"png of no pixels", png_header(0, 5), std::nullopt,
         "an image needs a width and a height of at least 1 pixel (got 0x5)"},
        {"gif", cat({{'G', 'I', 'F', '8', '9', 'a'}, le16(300), le16(200), {0, 0, 0}, {0x3B}}),
         EncodedImageInfo{ImageFormat::gif, 300, 200}, ""},
        {"gif without its trailer",
         cat({{'G', 'I', 'F', '8', '9', 'a'},
              le16(3),
              le16(2),
              {0, 0, 0},
              {0x2C},
              le16(0),
              le16(0),
              le16(3),
              le16(2),
              {0, 2, 1, 0, 0}}),
         std::nullopt, "the GIF image is cut short"},
        {"gif cut short",
         {'G', 'I', 'F', '8', '7', 'a', 1},
         std::nullopt,
         "the GIF image's header is cut short"},
        {"gif frame larger than its screen",
         cat({{'G', 'I', 'F', '8', '9', 'a'},
              le16(10),
              le16(10),
              {0x80, 0, 0},
              Bytes(6),
              {0x21, 0xF9, 4, 0, 0, 0, 0, 0},  // a graphic control extension
              {0x2C},
              le16(5),
              le16(0),
              le16(40000),
              le16(3),
              {0, 2, 1, 0, 0},
              {0x3B}}),
         std::nullopt, "the image is too large: 40005x10 pixels (at most 16384 a side)"},
        {"gif frames inside their screen",
         cat({{'G', 'I', 'F', '8', '9', 'a'},
              le16(10),
              le16(10),
              {0, 0, 0},
              {0x2C},
              le16(2),
              le16(3),
              le16(8),
              le16(7),
              {0, 2, 1, 0, 0},
              {0x2C},
              le16(0),
              le16(0),
              le16(4),
              le16(4),
              {0x81},
              Bytes(12),
              {2, 0},
              {0x3B}}),
         EncodedImageInfo{ImageFormat::gif, 10, 10}, ""},
        {"gif with an unknown block",
         cat({{'G', 'I', 'F', '8', '9', 'a'}, le16(1), le16(1), {0, 0, 0}, {0x99}}), std::nullopt,
         "the GIF image's blocks are malformed"},
        {"bmp", bmp_header(40, 33, 17), EncodedImageInfo{ImageFormat::bmp, 33, 17}, ""},
        {"bmp top-down", bmp_header(124, 33, -17), EncodedImageInfo{ImageFormat::bmp, 33, 17}, ""},
        {"bmp core header", bmp_header(12, 9, 4), EncodedImageInfo{ImageFormat::bmp, 9, 4}, ""},
        {"bmp absurd", bmp_header(40, 1, -2000000000), std::nullopt,
         "the image is too large: 1x2000000000 pixels (at most 16384 a side)"},
        {"jpeg", jpeg(1024, 768), EncodedImageInfo{ImageFormat::jpeg, 1024, 768}, ""},
        {"jpeg largest", jpeg(65535, 65535), std::nullopt,
         "the image is too large: 65535x65535 pixels (at most 16384 a side)"},
        {"jpeg without frame", jpeg(1, 1, false), std::nullopt,
         "the JPEG image has no frame header"},
        {"jpeg cut short", cut_to(jpeg(10, 10), 26), std::nullopt,
         "the JPEG image's header is cut short"},
        {"jpeg without its end", without_last(jpeg(10, 10), 2), std::nullopt,
         "the JPEG image is cut short"},
        {"ico with dib", ico_with(dib_64), EncodedImageInfo{ImageFormat::ico, 64, 64}, ""},
        {"ico with an 8-bit palette dib", ico_with(dib(16, 8)),
         EncodedImageInfo{ImageFormat::ico, 16, 16}, ""},
        {"ico with a 1-bit dib", ico_with(dib(32, 1)), std::nullopt,
         "the ICO image's 32x32 icon has 1 bit a pixel, which the shell does not read: save it "
         "with 8, 24 or 32 bits a pixel, or as PNG"},
        {"ico with a 4-bit dib", ico_with(dib(16, 4)), std::nullopt,
         "the ICO image's 16x16 icon has 4 bits a pixel, which the shell does not read: save it "
         "with 8, 24 or 32 bits a pixel, or as PNG"},
        {"ico with a dib cut before its bit count", ico_with(cat({le32(40), le32(16), le32(32)})),
         std::nullopt, "the ICO image's header is cut short"},
        {"ico with png larger than its entry", ico_with(png_header(300, 200)),
         EncodedImageInfo{ImageFormat::ico, 300, 200}, ""},
        {"ico with absurd png", ico_with(png_header(100000, 100000)), std::nullopt,
         "the image is too large: 100000x100000 pixels (at most 16384 a side)"},
        {"ico pointing past its end",
         cat({{0, 0, 1, 0}, le16(1), {16, 16, 0, 0}, le16(1), le16(32), le32(40), le32(4000)}),
         std::nullopt, "the ICO image's header is cut short"},
        {"ico with no icons", cat({{0, 0, 1, 0}, le16(0)}), std::nullopt,
         "the ICO image holds no icons"},
        {"unknown",
         {'I', 'I', '*', 0, 8, 0, 0, 0},
         std::nullopt,
         "unsupported image format: the shell reads PNG, JPEG, GIF, BMP and ICO images"},
        {"empty",
         {},
         std::nullopt,
         "unsupported image format: the shell reads PNG, JPEG, GIF, BMP and ICO images"},
    };
    for (const Case& c : cases) {
        const auto info = inspect_encoded_image(c.data);
        if (c.expected) {
            // The streamed message is evaluated only when the assertion fails, so error() is not
            // called on a result that holds a value. Stopping here also protects the reads through
            // `info` below.
            ASSERT_TRUE(info.has_value()) << c.name << ": " << info.error();
            EXPECT_EQ(info->format, c.expected->format) << c.name;
            EXPECT_EQ(info->width, c.expected->width) << c.name;
            EXPECT_EQ(info->height, c.expected->height) << c.name;
        } else {
            ASSERT_FALSE(info.has_value()) << c.name;
            EXPECT_EQ(info.error(), c.error) << c.name;
        }
    }
}

TEST_F(OperationsTest, ImagesAreMadeKeptAndRead) {
    // Eight bytes are two RGBA pixels, so the same data fits both 2x1 and 1x2, and a swap of width
    // and height shows up in the size query.
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // From a JSON array and from raw bytes with the size in headers.
    const Outcome from_json =
        call("image", "new", Json{{"rgba", pixels}, {"width", 2u}, {"height", 1u}});
    // The two header names are spelled in different case on purpose: the lookup must ignore case.
    const Outcome from_raw =
        call("image", "new", pixels, {{"image-width", "1"}, {"Image-Height", "2"}});
    for (const Outcome* made : {&from_json, &from_raw}) {
        ASSERT_TRUE(made->reply.ok) << error_of(*made);
        const Json rid = json_of(*made);
        const Outcome rgba = call("image", "rgba", Json{{"rid", rid}});
        ASSERT_TRUE(rgba.reply.ok) << error_of(rgba);
        // The pixels come back as raw bytes, not as a JSON array; std::get throws if the body is
        // of another kind.
        EXPECT_EQ(std::get<Bytes>(rgba.reply.body), pixels);
    }
    EXPECT_EQ(json_of(call("image", "size", Json{{"rid", json_of(from_raw)}})),
              (Json{{"width", 1u}, {"height", 2}}));
    // Reading pixels and sizes neither adds nor uses up entries.
    EXPECT_EQ(resources_.size(), 2u);
    // Closing is done on the table itself, and the identifier must stop working for later calls.
    ASSERT_TRUE(resources_.close(json_of(from_json).get<std::uint32_t>()).has_value());
    EXPECT_FALSE(call("image", "rgba", Json{{"rid", json_of(from_json)}}).reply.ok);
}

TEST_F(OperationsTest, ImagesRefuseBadInputAndKeepNothing) {
    struct Case {
        const char* name;
        std::string_view operation;
        Payload payload;
        Headers headers;
        std::string error;
    };
    // Some rows fix the order of the checks. With width 100000 the "rgba" value is not even an
    // array, yet the error is about the size, so no time goes into converting pixels for a picture
    // that cannot be kept. The file rows expect a POSIX system: "/" is a directory, and the
    // missing file gives the system's own error text.
    const Case cases[] = {
        {"short pixels",
         "new",
         Json{{"rgba", {1, 2, 3}}, {"width", 1u}, {"height", 1u}},
         {},
         "the RGBA data has 3 bytes; a 1x1 image needs 4"},
        {"not bytes",
         "new",
         Json{{"rgba", {1, 256, 3, 4}}, {"width", 1u}, {"height", 1u}},
         {},
         "invalid argument \"rgba\" for image|new: expected an array of bytes (0-255)"},
        {"absurd size before the pixels are read",
         "new",
         Json{{"rgba", "x"}, {"width", 100000u}, {"height", 1u}},
         {},
         "the image is too large: 100000x1 pixels (at most 16384 a side)"},
        {"no width",
         "new",
         Json{{"rgba", {1, 2, 3, 4}}, {"height", 1u}},
         {},
         "invalid argument \"width\" for image|new: expected an unsigned 32-bit integer"},
        {"raw without size headers",
         "new",
         Bytes(4),
         {},
         "image|new: expected the header Image-Width with a whole number (raw RGBA pixels need "
         "their size)"},
        {"raw with a bad size header",
         "new",
         Bytes(4),
         {{"Image-Width", "1"}, {"Image-Height", "-1"}},
         "image|new: expected the header Image-Height with a whole number (raw RGBA pixels need "
         "their size)"},
        {"raw of the wrong length",
         "new",
         Bytes(5),
         {{"Image-Width", "1"}, {"Image-Height", "1"}},
         "the RGBA data has 5 bytes; a 1x1 image needs 4"},
        {"unknown format",
         "from_bytes",
         Bytes{'h', 'e', 'l', 'l', 'o'},
         {},
         "unsupported image format: the shell reads PNG, JPEG, GIF, BMP and ICO images"},
        {"absurd png",
         "from_bytes",
         png_header(16384, 16385),
         {},
         "the image is too large: 16384x16385 pixels (at most 16384 a side)"},
        {"bytes not an array",
         "from_bytes",
         Json{{"bytes", "png"}},
         {},
         "invalid argument \"bytes\" for image|from_bytes: expected an array of bytes"},
        {"relative path",
         "from_path",
         Json{{"path", "icon.png"}},
         {},
         "image|from_path needs an absolute path, not \"icon.png\""},
        {"missing file",
         "from_path",
         Json{{"path", "/nonexistent/icon.png"}},
         {},
         "cannot read the image \"/nonexistent/icon.png\": No such file or directory"},
        {"directory",
         "from_path",
         Json{{"path", "/"}},
         {},
         "cannot read the image \"/\": not a regular file"},
        {"unknown id",
         "rgba",
         Json{{"rid", 99u}},
         {},
         "there is no resource with the identifier 99"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = call("image", c.operation, c.payload, c.headers);
        ASSERT_TRUE(outcome.answered) << c.name;
        EXPECT_FALSE(outcome.reply.ok) << c.name;
        EXPECT_EQ(error_of(outcome), c.error) << c.name;
    }
    // Checked once after all rows: they share one fixture, so a picture left behind by any of them
    // would still be counted here.
    EXPECT_EQ(resources_.size(), 0u);
    EXPECT_TRUE(host_.decoded.empty()) << "the decoder saw data the core should have refused";
}

TEST_F(OperationsTest, EncodedImagesReachTheDecoderOnlyAfterTheirHeaderIsChecked) {
    const Bytes png = png_header(3, 2);
    // The process number keeps test processes that run at the same time from writing to the same
    // file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("tallowick-operations-test-" + std::to_string(::getpid()) + ".png");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before from_path reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // The same picture by three routes: raw bytes, a JSON array of bytes, and a file on disk.
    const Outcome outcomes[] = {
        call("image", "from_bytes", png),
        call("image", "from_bytes", Json{{"bytes", png}}),
        call("image", "from_path", Json{{"path", path.string()}}),
    };
    // Done before the assertions, since a failed ASSERT leaves the test early and would leave the
    // file behind.
    std::filesystem::remove(path);
    for (const Outcome& outcome : outcomes) {
        ASSERT_TRUE(outcome.reply.ok) << error_of(outcome);
        EXPECT_EQ(json_of(call("image", "size", Json{{"rid", json_of(outcome)}})),
                  (Json{{"width", 3}, {"height", 2}}));
    }
    // One decode for each picture made; the size queries above must not cause more.
    ASSERT_EQ(host_.decoded.size(), 3u);
    // The decoder gets the file whole and unchanged, whichever route it came by.
    for (const Bytes& seen : host_.decoded) EXPECT_EQ(seen, png);
}

TEST(ImageBudget, BoundsTheImagesKeptAtOnce) {
    constexpr std::uint64_t kMiB = 1 << 20;
    struct Case {
        std::uint64_t live;
        std::uint64_t width;
        std::uint64_t height;
        bool allowed;
    };
    // A 4096x4096 picture takes 64 MiB, so 192 MiB kept already reaches the 256 MiB limit exactly
    // and one byte more passes it. A single pixel shows the same edge at 4 bytes. The last row
    // must be refused without its huge product wrapping round to a small number.
    const Case cases[] = {
        {0, 4096, 4096, true},
        {192 * kMiB, 4096, 4096, true},
        {192 * kMiB + 1, 4096, 4096, false},
        {256 * kMiB - 4, 1, 1, true},
        {256 * kMiB - 3, 1, 1, false},
        {0, ~0ull, ~0ull, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_image_budget(c.live, c.width, c.height).has_value(), c.allowed)
            << c.live << " + " << c.width << "x" << c.height;
    }
    // 2048 x 2048 x 4 is 16 MiB, and 250 + 16 passes 256.
    EXPECT_EQ(check_image_budget(250 * kMiB, 2048, 2048).error(),
              "the images kept for pages would pass 256 MiB (250 MiB kept now): close images "
              "with plugin:resources|close first");
}

TEST_F(OperationsTest, ImagesPastTheBudgetAreRefusedBeforeDecoding) {
    // 250 MiB kept already, as if by earlier calls.
    const std::uint32_t kept = resources_.add(ResourceKind::image, std::make_shared<Image>(),
                                              {"main", std::uint64_t{250} << 20});
    const std::string refused =
        "the images kept for pages would pass 256 MiB (250 MiB kept now): close images with "
        "plugin:resources|close first";
    // Each of the three would add 16 MiB. The "rgba" text in the second is not valid pixel data,
    // so getting the budget error there proves that the budget is checked before the pixels are
    // read.
    const Outcome outcomes[] = {
        call("image", "from_bytes", png_header(2048, 2048)),
        call("image", "new", Json{{"rgba", "not read"}, {"width", 2048u}, {"height", 2048u}}),
        call("image", "new", Bytes(16 << 20), {{"Image-Width", "2048"}, {"Image-Height", "2048"}}),
    };
    for (const Outcome& outcome : outcomes) EXPECT_EQ(error_of(outcome), refused);
    EXPECT_TRUE(host_.decoded.empty());
    // Just the entry added above: a refused call leaves nothing in the table.
    EXPECT_EQ(resources_.size(), 1u);
    // A small one still fits; once the large one is closed, the large ones fit again.
    EXPECT_TRUE(call("image", "from_bytes", png_header(16, 16)).reply.ok);
    // Closing must give the 250 MiB back to the budget, or the same picture would be refused again
    // below.
    ASSERT_TRUE(resources_.close(kept).has_value());
    const Outcome made = call("image", "from_bytes", png_header(2048, 2048));
    ASSERT_TRUE(made.reply.ok) << error_of(made);
    // 16 MiB for the new picture plus 1024 bytes for the 16x16 one, which is still kept. Nothing
    // of the closed entry may remain in the sum.
    EXPECT_EQ(resources_.bytes(ResourceKind::image), (std::uint64_t{16} << 20) + 16 * 16 * 4);
}

// Every operation granted to the trading pages runs: no granted key answers
// "Command <operation> not found".
TEST(GrantedOperations, EveryGrantedKeyReachesAnOperation) {
    // value() throws if the configuration is refused, so the test fails here and not later with
    // misleading errors.
    const ProductConfig config =
        build_product_config_from({.front_end_address = "https://trade.example/"}).value();
    FactsHost host;
    MenuRegistry registry;
    // The last argument has to match the start of each message sent below, where the page's
    // origin, a line break and the JSON command follow it.
    PageEnvironment environment(config, host, registry, Directories{}, "0123456789abcdefghij");
    // The commands come from the catalogue itself, so an operation newly added to the default set
    // is tested without a change here.
    for (const OperationGroupEntry& group : operation_groups()) {
        for (const OperationEntry& operation : group.operations) {
            if (operation.default_set != DefaultSet::included) continue;
            const std::string command =
                "plugin:" + std::string(group.name) + "|" + std::string(operation.name);
            // An answer may arrive as a script or as a channel reply; both are collected in one
            // string, because the test asks whether there was an answer and not how it was sent.
            std::string body;
            // The payload is an empty object for each command, so an operation that needs
            // arguments may answer with an error about them. That still passes: it shows that the
            // command reached its operation.
            environment.handle_channel_message(
                "0123456789abcdefghijhttps://trade.example\n" + Json{{"cmd", command},
                                                                     {"callback", 1},
                                                                     {"error", 2},
                                                                     {"payload", Json::object()}}
                                                                    .dump(),
                Caller{"main", "main"}, "https://trade.example",
                [&](std::string script) { body += script; },
                [&](ChannelReply reply) { body += reply.text; });
            // Theme stays unanswered until the host reports one. The callback is taken out before
            // it is called, so the next command does not find it again, and it runs while `body`,
            // which the answer is added to, still exists.
            if (host.pending_theme) std::exchange(host.pending_theme, nullptr)(Theme::light);
            EXPECT_FALSE(body.empty()) << command << " was not answered";
            const bool not_found = body.find("Command " + std::string(operation.name) +
                                             " not found") != std::string::npos;
            EXPECT_FALSE(not_found) << command << ": " << body;
            // Being known is not enough: a command in the default set must also get past the
            // permission check for this page.
            EXPECT_EQ(body.find("not allowed by ACL"), std::string::npos) << command;
        }
    }
}

}  // namespace
}  // namespace tallowick::shell::bridge
