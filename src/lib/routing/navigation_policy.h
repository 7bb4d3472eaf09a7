#pragma once
// The main web view's navigation hook: keeps the trading application in the window and
// sends outside sites to the system browser.

#include <string>
#include <string_view>
#include <utility>

#include "background_opener.h"
#include "url.h"

namespace tallowick {

// Asked about each navigation before anything loads. True lets it proceed; false
// cancels it. Which it is, and whether the address goes to the URL opener, is
// route_navigation's decision; an address for the opener has been handed to it (the
// opener has started) when the call returns, but the call never waits for the opener
// to end: that is reaped in the background and its outcome goes to the report. Holds no
// state between calls: only copies of the settings it was made with.
class NavigationPolicy {
public:
    // This build's trading host and URL opener; the openers' outcomes are dropped.
    NavigationPolicy();
    // Other settings (tests use their own trading host, a stand-in opener and a report).
    NavigationPolicy(std::string_view trading_host, std::string_view opener,
                     BackgroundOpener::Report report = {})
        : trading_host_(trading_host), opener_(std::string(opener), std::move(report)) {}

    [[nodiscard]] bool operator()(const url::Url& target) const;

private:
    std::string trading_host_;
    BackgroundOpener opener_;
};

}  // namespace tallowick
