// URL parsing throughput. Each benchmark parses a whole data set per iteration and
// reports URLs per second ("items_per_second") and time per URL ("per_url").
//
//   url_bench                          # all data sets
//   url_bench --benchmark_filter=Wpt   # one of them

#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "build_paths.h"
#include "url.h"

namespace {

using tallowick::url::Url;

struct Input {
    std::string text;
    std::optional<Url> base;
};

// Every input of urltestdata.json that parses, with its base parsed in advance.
const std::vector<Input>& wpt_inputs() {
    static const std::vector<Input> inputs = [] {
        std::vector<Input> out;
        std::ifstream in(std::string(tallowick::build_paths::wpt_dir) + "/urltestdata.json");
        for (const auto& test : nlohmann::json::parse(in)) {
            if (!test.is_object() || test.value("failure", false)) continue;
            Input input{test.at("input").get<std::string>(), std::nullopt};
            if (test.contains("base") && test.at("base").is_string()) {
                auto base = tallowick::url::parse(test.at("base").get<std::string>());
                if (!base) continue;
                input.base = std::move(*base);
            }
            if (tallowick::url::parse(input.text, input.base ? &*input.base : nullptr))
                out.push_back(std::move(input));
        }
        return out;
    }();
    return inputs;
}

// The realistic address list: one URL per line, "#" lines are comments.
const std::vector<Input>& web_app_inputs() {
    static const std::vector<Input> inputs = [] {
        std::vector<Input> out;
        std::ifstream in(tallowick::build_paths::url_bench_addresses);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') out.push_back({line, std::nullopt});
        return out;
    }();
    return inputs;
}

void parse_all(benchmark::State& state, const std::vector<Input>& inputs) {
    if (inputs.empty()) {
        state.SkipWithError("no inputs: data file missing?");
        return;
    }
    std::size_t failures = 0;
    for (auto _ : state) {
        for (const Input& input : inputs) {
            auto url = tallowick::url::parse(input.text, input.base ? &*input.base : nullptr);
            failures += !url.has_value();
            benchmark::DoNotOptimize(url);
        }
    }
    const auto count = static_cast<double>(inputs.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
    state.counters["urls"] = count;
    state.counters["per_url"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (failures != 0) state.SkipWithError("an input failed to parse");
}

void BM_ParseWptInputs(benchmark::State& state) { parse_all(state, wpt_inputs()); }
BENCHMARK(BM_ParseWptInputs);

void BM_ParseWebAppAddresses(benchmark::State& state) { parse_all(state, web_app_inputs()); }
BENCHMARK(BM_ParseWebAppAddresses);

// The one address the shell parses most: the trading origin.
void BM_ParseTradingOrigin(benchmark::State& state) {
    static const std::vector<Input> one = {{"https://trade.tallowick.com", std::nullopt}};
    parse_all(state, one);
}
BENCHMARK(BM_ParseTradingOrigin);

}  // namespace

BENCHMARK_MAIN();
