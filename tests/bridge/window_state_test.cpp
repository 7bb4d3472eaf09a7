/*
 * Checks the desktop theme rules and the window geometry events with plain values in place of a
 * real desktop. The first test feeds ThemeSources to the functions desktop_theme and engine_theme,
 * one table row at a time; the second drives a DesktopTheme, whose setters return a theme when the
 * outcome changes. The remaining tests pass sizes, scales and positions to a WindowGeometry and
 * compare the events it hands back. Both objects remember what they were last told, so the order
 * of calls in those tests is part of what they check.
 */
#include "window_state.h"

#include <gtest/gtest.h>

#include "page_environment.h"

namespace tallowick::shell::bridge {
namespace {

TEST(DesktopThemeRule, ForcedThemeThenPortalThenToolkit) {
    struct Case {
        const char* name;
        // Filled by position: the portal's value, the forced theme, the toolkit's dark preference,
        // then the toolkit's theme name. An empty forced theme forces nothing.
        ThemeSources sources;
        Theme theme;
        // Empty when the toolkit alone decides. Otherwise it holds a dark flag and, in the two
        // rows where a light outcome meets the toolkit theme "Adwaita-dark", the name "Adwaita".
        std::optional<EngineTheme> engine;
    };
    // Portal value 1 means dark and 2 means light; 0, 7 and no value fall through to the toolkit.
    // There, either the preference or a name such as "Adwaita-dark" is enough for dark. A forced
    // theme beats both: "Adwaita:dark" gives dark although the portal says 2.
    const Case cases[] = {
        {"nothing says dark", {}, Theme::light, std::nullopt},
        {"toolkit prefers dark", {std::nullopt, "", true, "Adwaita"}, Theme::dark, std::nullopt},
        {"dark theme by name",
         {std::nullopt, "", false, "Adwaita-dark"},
         Theme::dark,
         std::nullopt},
        {"portal without preference leaves the toolkit",
         {0u, "", false, "Adwaita-dark"},
         Theme::dark,
         std::nullopt},
        {"portal dark over a light toolkit",
         {1u, "", false, "Adwaita"},
         Theme::dark,
         EngineTheme{true, std::nullopt}},
        {"portal light over a dark preference",
         {2u, "", true, "Adwaita"},
         Theme::light,
         EngineTheme{false, std::nullopt}},
        {"portal light over a dark theme's name",
         {2u, "", false, "Adwaita-dark"},
         Theme::light,
         EngineTheme{false, "Adwaita"}},
        {"unknown portal value leaves the toolkit", {7u, "", true, ""}, Theme::dark, std::nullopt},
        {"forced dark variant over a light portal",
         {2u, "Adwaita:dark", false, "Adwaita"},
         Theme::dark,
         EngineTheme{true, std::nullopt}},
        {"forced dark theme by name",
         {std::nullopt, "Adwaita-dark", false, "Adwaita"},
         Theme::dark,
         EngineTheme{true, std::nullopt}},
        {"forced light over a dark toolkit",
         {std::nullopt, "Adwaita", true, "Adwaita-dark"},
         Theme::light,
         EngineTheme{false, "Adwaita"}},
        {"forced light over a dark portal",
         {1u, "Adwaita", false, "Adwaita"},
         Theme::light,
         EngineTheme{false, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop_theme(c.sources), c.theme) << c.name;
        EXPECT_EQ(engine_theme(c.sources), c.engine) << c.name;
    }
}

TEST(DesktopThemeRule, ReportsOnlyChangesOfTheOutcome) {
    DesktopTheme theme(ThemeSources{std::nullopt, "", false, "Adwaita"});
    EXPECT_EQ(theme.theme(), Theme::light);
    // The toolkit is light, so portal value 1 flips the outcome and the setter returns the new
    // theme. The same value again returns nothing.
    EXPECT_EQ(theme.set_color_scheme(1u), Theme::dark);
    EXPECT_EQ(theme.set_color_scheme(1u), std::nullopt);
    // The toolkit turning dark changes nothing while the portal prefers dark.
    EXPECT_EQ(theme.set_toolkit(true, "Adwaita"), std::nullopt);
    // The portal losing its preference leaves the (now dark) toolkit: still dark.
    EXPECT_EQ(theme.set_color_scheme(0u), std::nullopt);
    // The portal is at 0 by now, so the toolkit decides, and dropping its preference turns dark
    // into light.
    EXPECT_EQ(theme.set_toolkit(false, "Adwaita"), Theme::light);
    // Going from 0 to no value leaves the toolkit in charge either way, so there is no change to
    // report.
    EXPECT_EQ(theme.set_color_scheme(std::nullopt), std::nullopt);
    EXPECT_EQ(theme_name(theme.theme()), "light");
}

TEST(WindowGeometryEvents, OneEventPerRealChange) {
    struct Step {
        const char* name;
        Size inner;
        double scale;
        std::vector<std::string_view> events;
    };
    // Each row is compared with the one before it, so reordering rows changes the expected events.
    // The last row keeps 1980 by 1290 and only takes the scale from 2 to 1, hence no resize event.
    const Step steps[] = {
        {"first report only sets the start", {1200, 800}, 1, {}},
        {"the same again", {1200, 800}, 1, {}},
        {"window resized", {990, 621}, 1, {kWindowResized}},
        {"only the height (menu bar hidden)", {990, 645}, 1, {kWindowResized}},
        {"scale and size", {1980, 1290}, 2, {kWindowScaleFactorChanged, kWindowResized}},
        {"scale alone (the window keeps its pixels)", {1980, 1290}, 1, {kWindowScaleFactorChanged}},
    };
    // Declared outside the loop so that its last size and scale carry over from step to step.
    WindowGeometry geometry;
    for (const Step& step : steps) {
        const auto events = geometry.settled(step.inner, step.scale);
        std::vector<std::string_view> names;
        for (const auto& event : events) {
            names.push_back(event.event);
            // A resize event's payload is the size itself, while a scale event nests the size
            // under "size" beside "scaleFactor".
            const Json& size =
                event.event == kWindowResized ? event.payload : event.payload["size"];
            // The parentheses around the Json value are needed: the preprocessor does not group by
            // braces and would split the macro's arguments at the commas.
            EXPECT_EQ(size, (Json{{"width", step.inner.width}, {"height", step.inner.height}}))
                << step.name;
            if (event.event == kWindowScaleFactorChanged) {
                EXPECT_EQ(event.payload["scaleFactor"], step.scale) << step.name;
            }
        }
        // Comparing whole lists catches a missing, extra or swapped event. When both change, the
        // scale event comes first.
        EXPECT_EQ(names, step.events) << step.name;
    }
}

// A scale change on X11: the window manager's answer to the old size in the new pixels,
// then the window's own size at the new scale (within the work area), answered again.
// Settles between report nothing; the one event carries the last size.
TEST(WindowGeometryEvents, ScaleChangeWaitsForTheWindowsOwnSize) {
    WindowGeometry geometry;
    // Sets the start at scale 1, against which the final events are measured.
    EXPECT_TRUE(geometry.settled({990, 621}, 1).empty());
    geometry.rescaled(1);
    EXPECT_FALSE(geometry.rescaling()) << "the scale it has";
    geometry.rescaled(2);
    EXPECT_TRUE(geometry.settled({990, 621}, 2).empty()) << "before any answer";
    // A finished layout does not count until configured() has recorded an answer, so this call
    // must not end the wait.
    EXPECT_EQ(geometry.laid_out(true), RescaleStep::nothing) << "a layout before the answer";
    geometry.configured();
    // With an answer recorded, laid_out(false) asks for the window's own size to be computed, and
    // the wait goes on. Only the later laid_out(true), after another answer, returns settle and
    // ends it.
    EXPECT_EQ(geometry.laid_out(false), RescaleStep::compute_size) << "the answer taken as it is";
    EXPECT_TRUE(geometry.settled({1980, 1242}, 2).empty()) << "the old size in new pixels";
    geometry.rescaled(2);  // said again, after the answer: still waiting for its own size
    geometry.configured();
    EXPECT_TRUE(geometry.rescaling());
    EXPECT_EQ(geometry.laid_out(true), RescaleStep::settle);
    EXPECT_FALSE(geometry.rescaling());
    EXPECT_EQ(geometry.laid_out(true), RescaleStep::nothing) << "once";
    // Compared with 990 by 621 at scale 1, both scale and size differ, so two events come out. The
    // 1980 by 1242 reported during the wait appears in neither.
    const auto events = geometry.settled({1900, 922}, 2);
    // Must be an ASSERT: the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, kWindowScaleFactorChanged);
    EXPECT_EQ(events[0].payload,
              (Json{{"scaleFactor", 2}, {"size", {{"width", 1900}, {"height", 922}}}}));
    EXPECT_EQ(events[1].event, kWindowResized);
    // A configure outside a scale change holds nothing.
    geometry.configured();
    EXPECT_EQ(geometry.laid_out(false), RescaleStep::nothing);
    // The scale is still 2 and only the height went from 922 to 900, which leaves a single event.
    EXPECT_EQ(geometry.settled({1900, 900}, 2).size(), 1u);
}

TEST(WindowGeometryEvents, MovedOnlyWhenThePositionChanges) {
    WindowGeometry geometry;
    // The first position is only remembered, as with the first size.
    EXPECT_FALSE(geometry.moved({10, 20}));
    EXPECT_FALSE(geometry.moved({10, 20}));
    const auto moved = geometry.moved({-5, 20});
    // Stops the test before an empty result is dereferenced.
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->event, kWindowMoved);
    EXPECT_EQ(moved->payload, (Json{{"x", -5}, {"y", 20}}));
}

}  // namespace
}  // namespace tallowick::shell::bridge
