/*
 * Checks output_scale over a table of monitors, each with a logical size, perhaps a mode, and the
 * toolkit's own scale. One parameterised test passes a row's inputs through and compares the
 * result with the expected factor. The rows form two groups: those where the mode over the logical
 * size gives the answer, and those where the toolkit's scale comes back instead.
 */
#include "output_scale.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tallowick::shell::bridge {
namespace {

struct ScaleCase {
    const char* name;
    int logical_width;
    int logical_height;
    // With nullopt there is nothing to divide, and the expected result is toolkit_scale.
    std::optional<OutputMode> mode;
    int toolkit_scale;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is shown by its name and
// not as raw bytes.
void PrintTo(const ScaleCase& row, std::ostream* out) { *out << row.name; }

class OutputScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(OutputScaleTest, IsTheModeOverTheLogicalSize) {
    const ScaleCase& row = GetParam();
    // The comparison allows only a few units in the last place, so 2560 / 1463, about 1.7498,
    // would not pass for 1.75.
    EXPECT_DOUBLE_EQ(
        output_scale(row.logical_width, row.logical_height, row.mode, row.toolkit_scale),
        row.expected);
}

// Logical sizes as compositors report them (a 1920 x 1080 or 2560 x 1440 output).
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputScaleTest,
    testing::Values(ScaleCase{"unscaled", 1920, 1080, OutputMode{1920, 1080}, 1, 1.0},
                    ScaleCase{"whole", 1280, 720, OutputMode{2560, 1440}, 2, 2.0},
                    ScaleCase{"one_and_a_half", 1280, 720, OutputMode{1920, 1080}, 2, 1.5},
                    ScaleCase{"one_and_a_quarter", 1536, 864, OutputMode{1920, 1080}, 2, 1.25},
                    ScaleCase{"one_and_three_quarters", 1463, 823, OutputMode{2560, 1440}, 2, 1.75},
                    // 2560 / 1.5 is not a whole number: the logical size is rounded.
                    ScaleCase{"rounded_logical_size", 1707, 960, OutputMode{2560, 1440}, 2, 1.5},
                    ScaleCase{"below_one", 2560, 1440, OutputMode{1920, 1080}, 1, 0.75},
                    ScaleCase{"turned", 720, 1280, OutputMode{1920, 1080, true}, 2, 1.5},
                    // What does not fit gives the toolkit's scale.
                    ScaleCase{"no_mode", 1280, 720, std::nullopt, 2, 2.0},
                    ScaleCase{"turned_but_not_said", 720, 1280, OutputMode{1920, 1080}, 2, 2.0},
                    ScaleCase{"above_the_toolkits", 640, 360, OutputMode{1920, 1080}, 2, 2.0},
                    ScaleCase{"a_whole_scale_below", 1920, 1080, OutputMode{1920, 1080}, 2, 2.0},
                    ScaleCase{"empty_mode", 1280, 720, OutputMode{0, 0}, 2, 2.0},
                    ScaleCase{"empty_monitor", 0, 0, OutputMode{1920, 1080}, 2, 2.0}));

}  // namespace
}  // namespace tallowick::shell::bridge
