#include "media_prompt.h"

#include <gtest/gtest.h>

#include <string>

namespace tallowick::shell::engine {
namespace {

struct SiteCase {
    const char* name;
    std::string address;
    std::string expected;
};

class SiteNameTest : public testing::TestWithParam<SiteCase> {};

TEST_P(SiteNameTest, Names) { EXPECT_EQ(site_name(GetParam().address), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteNameTest,
    testing::Values(SiteCase{"host", "https://trade.tallowick.com/desk?x=1", "trade.tallowick.com"},
                    SiteCase{"port_kept", "https://127.0.0.1:47441/", "127.0.0.1:47441"},
                    SiteCase{"user_info_hidden", "https://me:secret@evil.example/", "evil.example"},
                    SiteCase{"fragment_only", "https://a.example#top", "a.example"},
                    SiteCase{"no_authority", "about:blank", "about:blank"},
                    SiteCase{"empty_host", "file:///tmp/x", "file:///tmp/x"}),
    [](const testing::TestParamInfo<SiteCase>& info) { return std::string(info.param.name); });

struct PromptCase {
    const char* name;
    MediaDevices devices;
    std::string question;
};

class MediaPromptTest : public testing::TestWithParam<PromptCase> {};

TEST_P(MediaPromptTest, NamesSiteAndDevices) {
    EXPECT_EQ(media_prompt("https://trade.example/", GetParam().devices).question,
              GetParam().question);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaPromptTest,
    testing::Values(
        PromptCase{"both",
                   {.camera = true, .microphone = true},
                   "trade.example wants to use your camera and microphone"},
        PromptCase{"camera", {.camera = true}, "trade.example wants to use your camera"},
        PromptCase{
            "microphone", {.microphone = true}, "trade.example wants to use your microphone"}),
    [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowick::shell::engine
