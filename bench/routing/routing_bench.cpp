// Cost of the routing decision that every navigation of every frame pays.
//   is_external: classification of an already parsed address, over a mix of hosts.
//   policy: parse + NavigationPolicy for addresses that stay in the window (the
//           common case; no process is started).

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "is_external.h"
#include "navigation_policy.h"
#include "url.h"

namespace {

constexpr std::string_view kTradingHost = "trade.tallowick.com";

constexpr std::string_view kMixedAddresses[] = {
    "https://trade.tallowick.com/markets/BTC-USD?tab=book",
    "https://x.com/tallowick",
    "https://brindlexdex.gitbook.io/brindlex/trading/fees",
    "https://cdn.example.org/assets/app.3f2a9c.js",
    "https://explorer.brindlexdex.com/address/0x1234",
    "https://a.b.c.play.google.com/store",
    "https://fakearbiscan.io/",
    "about:blank",
    "https://[2001:db8::1]:8443/",
    "wss://trade.tallowick.com/ws",
};

constexpr std::string_view kStayingAddresses[] = {
    "https://trade.tallowick.com/",
    "https://trade.tallowick.com/portfolio/orders?status=open#latest",
    "https://fonts.example.org/css2?family=Inter:wght@400;600&display=swap",
    "https://api.example.net/v1/candles?symbol=ETH-USD&interval=1m",
    "about:blank",
    "data:text/html,<p>hi</p>",
    "blob:https://trade.tallowick.com/0b6f6a9e-6e0a-4d4b-9a57-3f4d8f8c2e11",
    "tallowick-ipc://localhost/app/show",
};

void is_external_mixed(benchmark::State& state) {
    std::vector<tallowick::url::Url> parsed;
    for (const std::string_view text : kMixedAddresses) {
        auto url = tallowick::url::parse(text);
        if (!url) {
            state.SkipWithError("an address in the mix does not parse");
            return;
        }
        parsed.push_back(*std::move(url));
    }
    for (auto _ : state) {
        for (const auto& url : parsed) {
            benchmark::DoNotOptimize(tallowick::is_external(url, kTradingHost));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(parsed.size()));
}
BENCHMARK(is_external_mixed);

void policy_parse_and_decide_staying(benchmark::State& state) {
    // None of these may be outside: the benchmark must never start an opener.
    for (const std::string_view text : kStayingAddresses) {
        auto url = tallowick::url::parse(text);
        if (!url || tallowick::is_external(*url, kTradingHost)) {
            state.SkipWithError("a staying address does not parse or is outside");
            return;
        }
    }
    const tallowick::NavigationPolicy policy(kTradingHost, "/bin/false");
    for (auto _ : state) {
        for (const std::string_view text : kStayingAddresses) {
            auto url = tallowick::url::parse(text);
            benchmark::DoNotOptimize(url.has_value() && policy(*url));
        }
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<int64_t>(std::size(kStayingAddresses)));
}
BENCHMARK(policy_parse_and_decide_staying);

}  // namespace

BENCHMARK_MAIN();
