// ns per UrlPattern::test(const Url&) on the access-check path, by pattern shape.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "url_pattern.h"

namespace {

using tallowick::url::parse;
using tallowick::url::Url;
using tallowick::url::UrlPattern;

UrlPattern pattern_or_die(const char* text) {
    auto pattern = UrlPattern::create(text);
    if (!pattern) std::abort();
    return *pattern;
}

Url url_or_die(const char* text) {
    auto url = parse(text);
    if (!url) std::abort();
    return *url;
}

void test_pattern(benchmark::State& state, const char* pattern_text, const char* url_text) {
    const UrlPattern pattern = pattern_or_die(pattern_text);
    const Url url = url_or_die(url_text);
    for (auto _ : state) benchmark::DoNotOptimize(pattern.test(url));
}

// An origin with any path: fixed text and full wildcards only.
BENCHMARK_CAPTURE(test_pattern, origin_any_path_match, "https://trade.tallowick.com/*",
                  "https://trade.tallowick.com/markets/btc-usd?view=depth");
BENCHMARK_CAPTURE(test_pattern, origin_any_path_other_host, "https://trade.tallowick.com/*",
                  "https://docs.tallowick.com/markets/btc-usd?view=depth");
// Any subdomain: the hostname runs the regular-expression matcher.
BENCHMARK_CAPTURE(test_pattern, subdomain_wildcard_match, "https://*.tallowick.com/*",
                  "https://eu.trade.tallowick.com/markets/btc-usd");
// A custom regular expression in the path.
BENCHMARK_CAPTURE(test_pattern, regexp_group_match,
                  "https://trade.tallowick.com/api/:version(v\\d+)/*",
                  "https://trade.tallowick.com/api/v2/orders/open");

void create_pattern(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(UrlPattern::create("https://*.tallowick.com/*"));
}
BENCHMARK(create_pattern);

}  // namespace

BENCHMARK_MAIN();
