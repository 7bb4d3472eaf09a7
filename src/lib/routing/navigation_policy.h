#pragma once
// The main web view's navigation hook: keeps the trading application in the window and
// sends outside sites to the system browser.

#include <string>
#include <string_view>

#include "url.h"

namespace tallowick {

// Asked about each navigation before anything loads. True lets it proceed; false
// cancels it after the address has been handed to the URL opener. Holds no state
// between calls: only copies of the two settings it was made with.
class NavigationPolicy {
public:
    // This build's trading host and URL opener.
    NavigationPolicy();
    // Other settings (tests use their own trading host and a stand-in opener).
    NavigationPolicy(std::string_view trading_host, std::string_view opener)
        : trading_host_(trading_host), opener_(opener) {}

    [[nodiscard]] bool operator()(const url::Url& target) const;

private:
    std::string trading_host_;
    std::string opener_;
};

}  // namespace tallowick
