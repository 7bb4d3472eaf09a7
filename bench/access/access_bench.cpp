// ns per access decision for a bridge request from the trading page.
#include <benchmark/benchmark.h>

#include <string_view>

#include "access_rules.h"
#include "bridge_access.h"

namespace tallowick {
namespace {

constexpr std::string_view kAllowedKey = "plugin:window|title";
constexpr std::string_view kRefusedKey = "plugin:window|set_title";

const AccessRules& shipped_rules() {
    static const AccessRules rules =
        make_access_rules(url::parse("https://trade.tallowick.com/").value()).value();
    return rules;
}

const url::Url& page_url() {
    static const url::Url url = url::parse("https://trade.tallowick.com/markets/eth").value();
    return url;
}

// classify_request_origin + check_command_access, each taking the lock.
void BM_ClassifyAndCheck(benchmark::State& state, std::string_view key) {
    const AccessRules& rules = shipped_rules();
    for (auto _ : state) {
        const RequestOrigin origin = classify_request_origin(rules, page_url());
        auto decision = check_command_access(rules, key, "main", "main", origin);
        benchmark::DoNotOptimize(decision);
    }
}
BENCHMARK_CAPTURE(BM_ClassifyAndCheck, allowed, kAllowedKey);
BENCHMARK_CAPTURE(BM_ClassifyAndCheck, refused, kRefusedKey);

// The bridge's entry point: key split, one lock for both steps, refusal text.
void BM_AuthorizeBridgeCall(benchmark::State& state, std::string_view key,
                            std::string_view origin) {
    const AccessRules& rules = shipped_rules();
    const url::Url origin_url = url::parse(origin).value();
    for (auto _ : state) {
        auto access = authorize_bridge_call(rules, key, "main", "main", origin_url);
        benchmark::DoNotOptimize(access);
    }
}
BENCHMARK_CAPTURE(BM_AuthorizeBridgeCall, allowed, kAllowedKey,
                  "https://trade.tallowick.com/markets/eth");
BENCHMARK_CAPTURE(BM_AuthorizeBridgeCall, refused, kRefusedKey,
                  "https://trade.tallowick.com/markets/eth");
BENCHMARK_CAPTURE(BM_AuthorizeBridgeCall, refused_remote, kAllowedKey, "https://example.org/");

}  // namespace
}  // namespace tallowick

BENCHMARK_MAIN();
