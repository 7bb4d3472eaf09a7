// ns per bridge call in the shell's own code, as the port hands calls over: a request on
// the call scheme (with the headers the engine sends for a page's fetch) and a message on
// the message channel, each for `plugin:app|version` from the trading page, up to the
// answer the port sends back. The engine's part of a round trip is in bridge_bench.py.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "page_environment.h"

namespace tallowick::shell::bridge {
namespace {

constexpr std::string_view kTrading = "https://trade.tallowick.com";
constexpr std::string_view kKey = "0123456789abcdefghij";

class NullHost final : public Host {
public:
    void evaluate_script(std::string_view, std::string) override {}
    std::expected<void, std::string> toggle_maximize(std::string_view) override { return {}; }
};

struct Environment {
    ProductConfig config =
        build_product_config_from({.front_end_address = std::string(kTrading) + "/"}).value();
    NullHost host;
    MenuRegistry registry;
    PageEnvironment environment{config, host, registry, Directories{}, std::string(kKey)};
};

void BM_SchemeCall(benchmark::State& state) {
    Environment env;
    const Caller caller{"main", "main"};
    const SchemeRequest request{
        "POST",
        "tallowick-bridge://localhost/plugin%3Aapp%7Cversion",
        {{"Origin", std::string(kTrading)},
         {"Referer", std::string(kTrading) + "/"},
         {"Content-Type", "application/json"},
         {"Tallowick-Callback", "3141592653"},
         {"Tallowick-Error", "2718281828"},
         {"Tallowick-Launch-Key", std::string(kKey)},
         {"Accept", "*/*"},
         {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"},
         {"Accept-Language", "en-US"}},
        "{}"};
    std::size_t answered = 0;
    for (auto _ : state) {
        env.environment.handle_scheme_request(
            request, caller, kTrading,
            [&](int, const SchemeReply& reply) { answered += reply.body.size(); }, [] {});
    }
    benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_SchemeCall);

void BM_ChannelCall(benchmark::State& state) {
    Environment env;
    const Caller caller{"main", "main"};
    const std::string text =
        std::string(kKey) + std::string(kTrading) + "\n" +
        R"({"cmd":"plugin:app|version","callback":3141592653,"error":2718281828,)"
        R"("options":{"callSchemeBlocked":true},"payload":{},"raw":false})";
    std::size_t answered = 0;
    for (auto _ : state) {
        env.environment.handle_channel_message(
            text, caller, kTrading, [&](std::string script) { answered += script.size(); },
            [&](ChannelReply reply) { answered += reply.text.size(); });
    }
    benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_ChannelCall);

}  // namespace
}  // namespace tallowick::shell::bridge

BENCHMARK_MAIN();
