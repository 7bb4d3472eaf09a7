// What make_private_directory costs at every start: a walk over the whole tree, which is
// already private after the first start, so nothing changes (the common case).
//   tree of N files: N/50 origin directories of 50 records each, three levels down, as the
//   engine's cache lays out its records.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "private_storage.h"

namespace {

namespace fs = std::filesystem;

class Tree {
public:
    explicit Tree(int files) {
        std::string pattern = (fs::temp_directory_path() / "private-storage-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = fs::path(pattern) / "com.example.app";
        for (int i = 0; i < files; ++i) {
            const fs::path directory = root_ / "Cache" / "Records" / std::to_string(i / 50);
            fs::create_directories(directory);
            std::ofstream(directory / std::to_string(i)) << "record";
        }
    }
    ~Tree() {
        std::error_code ignored;
        fs::remove_all(root_.parent_path(), ignored);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    [[nodiscard]] std::string root() const { return root_.string(); }

private:
    fs::path root_;
};

void already_private_tree(benchmark::State& state) {
    const Tree tree(static_cast<int>(state.range(0)));
    if (!tallowick::shell::make_private_directory(tree.root())) {
        state.SkipWithError("the tree could not be made private");
        return;
    }
    for (auto _ : state) {
        auto made = tallowick::shell::make_private_directory(tree.root());
        benchmark::DoNotOptimize(made);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(already_private_tree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
