// The nesting bound on bridge payloads: the depth of a tree, measured without recursion,
// and parsing that stops at the bound before it builds the deep part.
#include "json_depth.h"

#include <gtest/gtest.h>

#include <optional>

namespace tallowick::shell::bridge {
namespace {

// `levels` arrays inside one another, around `inside`.
std::string nested_arrays(std::size_t levels, std::string_view inside = "") {
    std::string text(levels, '[');
    text += inside;
    text.append(levels, ']');
    return text;
}

// `levels` objects inside one another, each holding the next under "k".
std::string nested_objects(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += R"({"k":)";
    text += "1";
    text.append(levels, '}');
    return text;
}

TEST(JsonDepth, CountsTheDeepestBranch) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t depth;
    };
    const Case cases[] = {
        {"number", "1", 0},
        {"text", R"("[[[")", 0},
        {"null", "null", 0},
        {"empty array", "[]", 1},
        {"empty object", "{}", 1},
        {"flat array", "[1,2,3]", 1},
        {"deep branch after a shallow one", R"([[], [[[]]], 1])", 4},
        {"object in array in object", R"({"a":[{"b":null}]})", 3},
        {"256 arrays", nested_arrays(256), 256},
        {"256 objects", nested_objects(256), 256},
        {"wide and deep",
         [] {
             std::string text = "[";
             for (int i = 0; i < 1000; ++i) text += "1,";
             return text + nested_arrays(10) + "]";
         }(),
         11},
    };
    for (const Case& c : cases) {
        const Json value = Json::parse(c.text);
        EXPECT_EQ(json_depth(value), c.depth) << c.name;
        EXPECT_TRUE(json_depth_within(value, c.depth)) << c.name;
        if (c.depth > 0) {
            EXPECT_FALSE(json_depth_within(value, c.depth - 1)) << c.name;
        }
    }
}

TEST(JsonDepth, StopsOncePastTheLimitWithoutRecursion) {
    // Built by the bounded parser with room to spare; far deeper than a recursive walk
    // survives on an 8 MiB stack.
    const auto deep = parse_json_within_depth(nested_arrays(200000), 1000000);
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(json_depth(*deep, 256), 257u);
    EXPECT_FALSE(json_depth_within(*deep));
    EXPECT_EQ(json_depth(*deep, 0), 1u);
    EXPECT_EQ(json_depth(*deep, 1000000), 200000u);
}

TEST(ParseJsonWithinDepth, BuildsUpToTheLimitAndStopsPastIt) {
    using Kind = JsonTextError::Kind;
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::size_t named_levels;
        std::optional<Kind> failure;  // nullopt: parses
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"scalar", "7", 0, 1, std::nullopt, {}},
        {"at the limit", nested_arrays(256, "1"), 256, 1, std::nullopt, {}},
        {"objects at the limit", nested_objects(256), 256, 1, std::nullopt, {}},
        {"one past the limit", nested_arrays(257), 256, 1, Kind::too_deep, {""}},
        {"a thousand levels", nested_arrays(1000), 256, 1, Kind::too_deep, {""}},
        {"a million levels", nested_arrays(1000000), 256, 1, Kind::too_deep, {""}},
        {"a million levels, unclosed", std::string(1000000, '['), 256, 1, Kind::too_deep, {""}},
        {"the argument that nests too deep",
         R"({"event":"e","payload":)" + nested_arrays(300) + "}",
         257,
         1,
         Kind::too_deep,
         {"payload"}},
        {"the argument inside a message",
         R"({"cmd":"x","payload":{"event":"e","data":)" + nested_objects(300) + "}}",
         258,
         2,
         Kind::too_deep,
         {"payload", "data"}},
        {"keys of an earlier member are not kept",
         R"({"a":{"x":1},"b":)" + nested_arrays(10) + "}",
         5,
         2,
         Kind::too_deep,
         {"b", ""}},
        {"not JSON", "{", 256, 1, Kind::not_json, {}},
        {"trailing text", "[] []", 256, 1, Kind::not_json, {}},
        {"empty", "", 256, 1, Kind::not_json, {}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_json_within_depth(c.text, c.limit, c.named_levels);
        if (!c.failure) {
            ASSERT_TRUE(parsed.has_value()) << c.name;
            EXPECT_EQ(*parsed, Json::parse(c.text)) << c.name;
            continue;
        }
        ASSERT_FALSE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed.error().kind, *c.failure) << c.name;
        EXPECT_EQ(parsed.error().keys, c.keys) << c.name;
    }
}

TEST(ParseJsonWithinDepth, SaysHowFarInItsErrors) {
    EXPECT_EQ(nested_too_deep_text(), "nested deeper than 256 levels");
    EXPECT_EQ(nested_too_deep_text(3), "nested deeper than 3 levels");
}

}  // namespace
}  // namespace tallowick::shell::bridge
