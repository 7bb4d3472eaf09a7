/*
 * Checks that encode and decode undo each other, four bytes to five characters, and that both
 * return an empty result for input they cannot convert.
 */
#include "z85.h"

#include <gtest/gtest.h>

#include <random>

namespace tallowick::z85 {
namespace {

// The test vector of the Z85 specification (ZeroMQ RFC 32).
TEST(Z85, EncodesTheReferenceVector) {
    const std::uint8_t bytes[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(encode(bytes).value(), "HelloWorld");
    EXPECT_EQ(decode("HelloWorld").value(),
              std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
}

TEST(Z85, RoundTripsEveryLengthAndEdgeValue) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(85);
    for (std::size_t size = 0; size <= 64; size += 4) {
        std::vector<std::uint8_t> bytes(size);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        const auto text = encode(bytes);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), size / 4 * 5);
        EXPECT_EQ(decode(*text).value(), bytes);
    }
    // The lowest and highest 32-bit groups. 0xFFFFFFFF is a multiple of 85, so its last digit is
    // 0, and "%nSc1" further down is exactly 2^32.
    const std::vector<std::uint8_t> extremes = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(encode(extremes).value(), "00000%nSc0");
    EXPECT_EQ(decode("00000%nSc0").value(), extremes);
}

TEST(Z85, RefusesMalformedInput) {
    struct Case {
        const char* name;
        std::string_view text;
    };
    // The NUL row passes its length, 10; without it the view would end after "Hell" and fail on
    // length instead.
    const Case cases[] = {
        {"length not a multiple of five", "HelloW"},
        {"character outside the alphabet", "Hell\"World"},
        {"space", "Hello orld"},
        {"NUL byte", std::string_view("Hell\0World", 10)},
        {"group above 2^32 - 1", "%nSc1"},
        {"largest group", "#####"},
    };
    for (const Case& c : cases) EXPECT_FALSE(decode(c.text).has_value()) << c.name;
    const std::uint8_t three[] = {1, 2, 3};
    EXPECT_FALSE(encode(three).has_value());
}

}  // namespace
}  // namespace tallowick::z85
