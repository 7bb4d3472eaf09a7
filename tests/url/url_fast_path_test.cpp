// The fast path for already-serialised URLs must give exactly what the state machine
// gives, and must take only the inputs it can take whole.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "build_paths.h"
#include "url.h"
#include "url_record.h"

namespace {

using tallowick::url::Url;
using tallowick::url::detail::parse_with_state_machine;
using tallowick::url::detail::UrlBuilder;

void expect_same_url(const Url& fast, const Url& full) {
    EXPECT_EQ(fast.href(), full.href());
    EXPECT_EQ(fast.protocol(), full.protocol());
    EXPECT_EQ(fast.username(), full.username());
    EXPECT_EQ(fast.password(), full.password());
    EXPECT_EQ(fast.host(), full.host());
    EXPECT_EQ(fast.hostname(), full.hostname());
    EXPECT_EQ(fast.port(), full.port());
    EXPECT_EQ(fast.port_number(), full.port_number());
    EXPECT_EQ(fast.pathname(), full.pathname());
    EXPECT_EQ(fast.search(), full.search());
    EXPECT_EQ(fast.hash(), full.hash());
    EXPECT_EQ(fast.has_query(), full.has_query());
    EXPECT_EQ(fast.has_fragment(), full.has_fragment());
    EXPECT_EQ(fast.host_kind(), full.host_kind());
    EXPECT_EQ(fast.is_special(), full.is_special());
    EXPECT_EQ(fast.has_opaque_path(), full.has_opaque_path());
    EXPECT_EQ(fast.origin(), full.origin());
}

// Checks one input; returns whether the fast path took it.
bool check_agrees(const std::string& input) {
    SCOPED_TRACE("input: " + input);
    const auto fast = UrlBuilder::parse_simple(input);
    if (!fast) return false;
    const auto full = parse_with_state_machine(input, nullptr);
    EXPECT_TRUE(full) << "the fast path accepted what the parser rejects";
    if (full) expect_same_url(*fast, *full);
    return true;
}

TEST(UrlFastPath, AgreesWithTheStateMachineOnEveryWptInput) {
    std::ifstream in(std::string(tallowick::build_paths::wpt_dir) + "/urltestdata.json");
    std::size_t taken = 0;
    for (const auto& test : nlohmann::json::parse(in))
        if (test.is_object()) taken += check_agrees(test.at("input").get<std::string>());
    EXPECT_GT(taken, 0u);
}

TEST(UrlFastPath, AgreesOnEveryRealisticAddress) {
    std::ifstream in(tallowick::build_paths::url_bench_addresses);
    std::size_t lines = 0, taken = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        ++lines;
        taken += check_agrees(line);
    }
    // Most such addresses are already in serialised form; that is what the path is for.
    EXPECT_GT(taken, lines / 2);
}

TEST(UrlFastPath, TakesPlainAddresses) {
    for (const char* input :
         {"https://trade.example.com", "https://trade.example.com/",
          "https://h/a/b.c/..d/.e?x=1&y=2#frag", "http://h:8080?q", "wss://h.example:1/socket",
          "ftp://h/#", "https://a..b./", "https://xn--bcher-kva.de/", "https://h:0/"}) {
        EXPECT_TRUE(check_agrees(input)) << input;
    }
}

// Each of these needs the state machine: something in it changes when serialised, or
// needs a check the fast path does not make.
TEST(UrlFastPath, LeavesEverythingElseToTheStateMachine) {
    for (const char* input : {
             "HTTPS://h/",
             "https://H/",
             "https://h:443/",
             "http://h:80/",
             "https://h:08/",
             "https://h:/",
             "https://h:65536/",
             "https://u@h/",
             "https://u:p@h/",
             "https://1.2.3.4/",
             "https://h.1/",
             "https://h.0x/",
             "https://h.0x1f/",
             "https://h.1./",
             "https://[::1]/",
             "https://h%41/",
             "https://b\xC3\xBC"
             "cher.de/",
             "https://h/a/./b",
             "https://h/a/../b",
             "https://h/%2e/",
             "https://h/.%2E",
             "https://h/a b",
             "https://h/a\\b",
             "https://h/a^b",
             "https://h/?a b",
             "https://h/?'",
             "https://h/#a`b",
             "https://h/\t",
             " https://h/",
             "https://h/ ",
             "https:/h/",
             "https:h",
             "https:///h",
             "file:///x",
             "blob:https://h/",
             "web+x://h/",
             "https://h/\xC3\xA9",
             "https://h/?\x7F",
         }) {
        EXPECT_FALSE(UrlBuilder::parse_simple(input)) << input;
    }
}

}  // namespace
