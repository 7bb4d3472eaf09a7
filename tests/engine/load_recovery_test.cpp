#include "load_recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowick::shell::engine {
namespace {

// Steps a recovery through what the engine and the system report, as the port does.
enum class Step {
    commit_site,
    show_error_page,
    fail_network,
    fail_cannot_show,
    fail_cancelled,
    network_up,
    network_down,
    automatic_load
};

struct Outcome {
    std::vector<LoadFailureResponse> responses;  // one per failure step
    std::vector<bool> reloads;                   // one per network step
};

Outcome run(const std::vector<Step>& steps) {
    LoadRecovery recovery;
    Outcome outcome;
    for (const Step step : steps) {
        switch (step) {
            case Step::commit_site:
                recovery.document_committed();
                break;
            case Step::show_error_page:
                recovery.error_page_requested();
                recovery.document_committed();
                break;
            case Step::fail_network:
                outcome.responses.push_back(recovery.main_frame_load_failed(LoadFailure::network));
                break;
            case Step::fail_cannot_show:
                outcome.responses.push_back(
                    recovery.main_frame_load_failed(LoadFailure::cannot_show));
                break;
            case Step::fail_cancelled:
                outcome.responses.push_back(
                    recovery.main_frame_load_failed(LoadFailure::cancelled));
                break;
            case Step::network_up:
                outcome.reloads.push_back(recovery.network_changed(true));
                break;
            case Step::network_down:
                outcome.reloads.push_back(recovery.network_changed(false));
                break;
            case Step::automatic_load:
                recovery.automatic_load_started();
                break;
        }
    }
    return outcome;
}

constexpr auto keep = LoadFailureResponse::keep_document;
constexpr auto error_page = LoadFailureResponse::show_error_page;

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<LoadFailureResponse> responses;
    std::vector<bool> reloads;
};

class LoadRecoveryTest : public testing::TestWithParam<Case> {};

TEST_P(LoadRecoveryTest, Responds) {
    const Case& c = GetParam();
    const Outcome outcome = run(c.steps);
    EXPECT_EQ(outcome.responses, c.responses);
    EXPECT_EQ(outcome.reloads, c.reloads);
}

using enum Step;

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRecoveryTest,
    testing::Values(
        Case{"shown_page_is_kept_whatever_fails",
             {commit_site, fail_network, fail_cannot_show, fail_cancelled},
             {keep, keep, keep},
             {}},
        Case{"first_load_unreachable_shows_error_page", {fail_network}, {error_page}, {}},
        Case{"first_load_cancelled_or_unshowable_shows_nothing",
             {fail_cancelled, fail_cannot_show},
             {keep, keep},
             {}},
        Case{"network_back_reloads_once",
             {fail_network, show_error_page, network_up, automatic_load, network_up},
             {error_page},
             {true, false}},
        Case{"network_gone_does_not_reload",
             {fail_network, show_error_page, network_down, network_up},
             {error_page},
             {false, true}},
        Case{"no_reload_before_the_error_page_is_shown",
             {fail_network, network_up},
             {error_page},
             {false}},
        Case{"failed_automatic_load_arms_no_other",
             {fail_network, show_error_page, network_up, automatic_load, fail_network,
              show_error_page, network_up},
             {error_page, error_page},
             {true, false}},
        Case{"try_again_failing_arms_one_more",
             {fail_network, show_error_page, network_up, automatic_load, fail_network,
              show_error_page, fail_network, show_error_page, network_up},
             {error_page, error_page, error_page},
             {true, true}},
        Case{"site_shown_after_error_page_is_kept_and_never_reloaded",
             {fail_network, show_error_page, commit_site, network_up, fail_network},
             {error_page, keep},
             {false}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct EscapeCase {
    const char* name;
    std::string input;
    std::string expected;
};

class EscapeHtmlTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeHtmlTest, Escapes) { EXPECT_EQ(escape_html(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeHtmlTest,
    testing::Values(EscapeCase{"plain", "Connection refused", "Connection refused"},
                    EscapeCase{"markup", "<script>a&b</script>",
                               "&lt;script&gt;a&amp;b&lt;/script&gt;"},
                    EscapeCase{"quotes", R"(x" onclick='y)", "x&quot; onclick=&#39;y"},
                    EscapeCase{"utf8_kept", "Verbindung \xC3\xA4", "Verbindung \xC3\xA4"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(LoadErrorPageHtml, HoldsEscapedAddressAndReasonAndARetryLink) {
    const std::string page =
        load_error_page_html("https://trade.example/?a=1&b=\"2\"", "TLS <handshake> failed");
    EXPECT_NE(page.find("href=\"https://trade.example/?a=1&amp;b=&quot;2&quot;\""),
              std::string::npos);
    EXPECT_NE(page.find("TLS &lt;handshake&gt; failed"), std::string::npos);
    EXPECT_NE(page.find("Try again"), std::string::npos);
    EXPECT_EQ(page.find("{{"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);  // nothing runs on the local page
}

TEST(LoadErrorPageHtml, ValueNeverBringsInAPlaceholder) {
    const std::string page = load_error_page_html("https://a.example/", "{{address}}");
    EXPECT_NE(page.find(">{{address}}<"), std::string::npos);
}

TEST(NoticePageHtml, PutsContentInTheFrameAndFillsOnlyTheContentsPlaceholders) {
    const std::string page = notice_page_html("<p id=\"x\">{{value}}</p>",
                                              {{"value", escape_html("{{content}} & more")}});
    // The frame's policy and look, then the content, its value escaped and never expanded.
    const auto policy = page.find("Content-Security-Policy");
    const auto content = page.find("<p id=\"x\">{{content}} &amp; more</p>");
    ASSERT_NE(policy, std::string::npos);
    ASSERT_NE(content, std::string::npos);
    EXPECT_LT(policy, content);
    EXPECT_LT(page.find("<main>"), content);
    EXPECT_GT(page.find("</main>"), content);
}

}  // namespace
}  // namespace tallowick::shell::engine
