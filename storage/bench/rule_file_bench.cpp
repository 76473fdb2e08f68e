// Loading and saving rule sets of growing size: the cost should grow about
// linearly with the number of rules.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "plugin/condition_list.h"
#include "plugin/quenlow.h"

namespace {

// The name keeps the files of the two benchmarks apart.
std::string BenchPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("quenlow-bench-") + name + ".ini")).string();
}

// The rules get distinct names and alternate between _type 0 and 1, so a set of ten or more
// exercises both types.
ConditionList Rules(std::size_t count) {
    ConditionList list;
    for (std::size_t i = 0; i < count; ++i) {
        Condition rule;
        rule._attName = "Attribute " + std::to_string(i);
        rule._catName = "Shape\\Category";
        rule._type = static_cast<std::int32_t>(i % 2);
        rule._aw = 16;
        rule._ah = 9;
        rule._hint = 0.05;
        list.Append(rule);
    }
    return list;
}

void SaveRules(benchmark::State& state) {
    const ConditionList list = Rules(static_cast<std::size_t>(state.range(0)));
    const std::string path = BenchPath("save");
    for (auto _ : state) {
        // The former output is removed with the clock stopped, so each timed save starts without a
        // file at its path.
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        // The entry takes a pointer to a non-const list, hence the cast.
        acSaveConfig(const_cast<ConditionList*>(&list), path.c_str());
    }
    std::filesystem::remove(path);
}

void LoadRules(benchmark::State& state) {
    ConditionList list = Rules(static_cast<std::size_t>(state.range(0)));
    const std::string path = BenchPath("load");
    // A file left by an earlier run must not mix with this set. The one save that follows lies
    // outside the timed loop.
    std::filesystem::remove(path);
    acSaveConfig(&list, path.c_str());
    for (auto _ : state) {
        ConditionList* loaded = acLoadConfig(path.c_str());
        benchmark::DoNotOptimize(loaded);
        // Releasing is inside the timed loop, so the figure covers loading and freeing; without it
        // each iteration would leak a list.
        acReleaseConfig(loaded);
    }
    std::filesystem::remove(path);
}

// The argument reaches state.range(0) as the rule count. With tenfold steps, linear cost shows as
// roughly tenfold time.
BENCHMARK(SaveRules)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadRules)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
