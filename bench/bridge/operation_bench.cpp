// ns per operation in the shell's own code once the bridge has handed a call over: reading
// the arguments and answering, for operations that take some (the path group's, which
// compute little of their own), and for a call with a wrong argument.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

void run(benchmark::State& state, std::string_view operation, const Json& payload) {
    OperationGroup group =
        path_group({Directories{}, "com.tallowick.desktop", [] { return std::string("/"); }});
    const Operation& handler = group.at(std::string(operation));
    BridgeMessage message;
    message.payload = payload;
    const Caller caller{"main", "main"};
    std::size_t answered = 0;
    for (auto _ : state) {
        Call call{"path", operation, message, caller,
                  Responder([&answered](Reply reply) { answered += reply.ok ? 1 : 2; }, [] {})};
        handler(call);
    }
    benchmark::DoNotOptimize(answered);
}

void BM_PathJoin(benchmark::State& state) {
    run(state, "join", Json{{"paths", {"/home/trader", "charts", "layout.json"}}});
}
BENCHMARK(BM_PathJoin);

void BM_PathBasename(benchmark::State& state) {
    run(state, "basename", Json{{"path", "/home/trader/charts/layout.json"}, {"ext", ".json"}});
}
BENCHMARK(BM_PathBasename);

void BM_WrongArgument(benchmark::State& state) {
    run(state, "join", Json{{"paths", "not an array"}});
}
BENCHMARK(BM_WrongArgument);

}  // namespace
}  // namespace tallowick::shell::bridge

BENCHMARK_MAIN();
