#include "drag_events.h"

#include <gtest/gtest.h>

#include <string>

namespace tallowick::shell::engine {
namespace {

struct PositionCase {
    const char* name;
    double x, y;
    int scale;
    long long px, py;
};

class DragPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(DragPositionTest, PhysicalPixels) {
    const PositionCase& c = GetParam();
    EXPECT_EQ(drag_position(c.x, c.y, c.scale), (nlohmann::json{{"x", c.px}, {"y", c.py}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DragPositionTest,
                         testing::Values(PositionCase{"scale_1", 10, 20, 1, 10, 20},
                                         PositionCase{"scale_2_doubles", 10.25, 20.5, 2, 21, 41},
                                         PositionCase{"fractions_round", 0.4, 0.6, 1, 0, 1},
                                         PositionCase{"bad_scale_taken_as_1", 7, 8, 0, 7, 8}),
                         [](const testing::TestParamInfo<PositionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DragPayload, PathsAndPositionInOrder) {
    const nlohmann::json payload = drag_payload({"/tmp/a b.csv", "/tmp/c"}, 3, 4, 2);
    EXPECT_EQ(payload, (nlohmann::json{{"paths", {"/tmp/a b.csv", "/tmp/c"}},
                                       {"position", {{"x", 6}, {"y", 8}}}}));
    EXPECT_EQ(drag_payload({}, 0, 0, 1)["paths"], nlohmann::json::array());
    EXPECT_EQ(drag_over_payload(1, 2, 1), (nlohmann::json{{"position", {{"x", 1}, {"y", 2}}}}));
}

}  // namespace
}  // namespace tallowick::shell::engine
