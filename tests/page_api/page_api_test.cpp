// The committed page API reference (README.md's tables) and TypeScript declarations
// (data/shell-bridge.d.ts) are what the operation tables give, and the README's generated
// sections are put between their markers and nowhere else.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "build_paths.h"
#include "reference.h"

namespace tallowick::page_api {
namespace {

constexpr const char* kRegenerate =
    "out of date: regenerate with `cmake --build build --target update-page-api`";

std::string read_source_file(const std::string& relative) {
    std::ifstream file(std::string(tallowick::build_paths::source_dir) + "/" + relative,
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PageApiReference, TheReadmesTablesAreWhatTheOperationTablesGive) {
    const std::string readme = read_source_file("README.md");
    ASSERT_FALSE(readme.empty());
    std::string missing;
    const auto generated = with_sections(readme, readme_sections(), missing);
    ASSERT_TRUE(generated.has_value()) << "README.md lacks the markers of " << missing;
    EXPECT_TRUE(*generated == readme) << "README.md's page API tables are " << kRegenerate;
}

TEST(PageApiReference, TheDeclarationsAreWhatTheOperationTablesGive) {
    EXPECT_TRUE(read_source_file("data/shell-bridge.d.ts") == type_declarations(page_api_groups()))
        << "data/shell-bridge.d.ts is " << kRegenerate;
}

TEST(PageApiReference, SectionsGoBetweenTheirMarkersOnly) {
    const std::string readme =
        "# Title\n\n" + begin_marker("one") + "old\ntable\n" + end_marker("one") + "\nprose\n" +
        "<!-- page-api two: older wording -->\nold\n" + end_marker("two") + "end\n";
    std::string missing;
    const auto written =
        with_sections(readme, {{"one", "| new |\n"}, {"two", "| other |\n"}}, missing);
    ASSERT_TRUE(written.has_value()) << missing;
    EXPECT_EQ(*written, "# Title\n\n" + begin_marker("one") + "| new |\n" + end_marker("one") +
                            "\nprose\n" + begin_marker("two") + "| other |\n" + end_marker("two") +
                            "end\n");
    // Written again, nothing changes.
    EXPECT_EQ(with_sections(*written, {{"one", "| new |\n"}, {"two", "| other |\n"}}, missing),
              written);
}

TEST(PageApiReference, ASectionWithoutItsMarkersIsNamed) {
    const std::string cases[] = {
        "no markers at all\n",
        begin_marker("one") + "no end\n",
        end_marker("one") + begin_marker("one") + "end before begin\n",
    };
    for (const std::string& readme : cases) {
        SCOPED_TRACE(readme);
        std::string missing;
        EXPECT_EQ(with_sections(readme, {{"one", "x\n"}}, missing), std::nullopt);
        EXPECT_EQ(missing, "one");
    }
}

// Operations listed beside the previous one share its row; the others have rows of their
// own, with their arguments (optional ones marked) and answers.
TEST(PageApiReference, OperationRowsNameTheirArgumentsAndShareRowsWhenListedTogether) {
    using shell::bridge::ArgSpec;
    using shell::bridge::Listing;
    using shell::bridge::OperationDoc;
    namespace arg = shell::bridge::arg;
    const std::vector<ArgSpec> two = {arg::text("path"), arg::optional_text("ext")};
    const std::vector<ArgSpec> label = {arg::optional_text("label")};
    const std::vector<GroupDocs> groups = {
        {"g",
         {
             OperationDoc{.name = "none", .result = "`null`"},
             OperationDoc{.name = "pair", .args = two, .arguments_note = ": a note", .result = "a"},
             OperationDoc{.name = "is_x", .args = label, .result = "`true` or `false`"},
             OperationDoc{.name = "is_y", .args = label, .listing = Listing::with_previous},
         }},
    };
    EXPECT_EQ(operations_table(groups),
              "| Command | Arguments | Result |\n"
              "|---|---|---|\n"
              "| `plugin:g|none` | – | `null` |\n"
              "| `plugin:g|pair` | `{path, ext?}`: a note | a |\n"
              "| `plugin:g|is_x`, `is_y` | `{label?}` | `true` or `false` |\n");
}

}  // namespace
}  // namespace tallowick::page_api
