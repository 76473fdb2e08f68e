// Cost of one evaluation through acGetAC: a rule set that never matches, and
// one where every rule matches and gives an attribute.
#include <benchmark/benchmark.h>

#include "plugin/condition_list.h"
#include "plugin/picture_info.h"
#include "plugin/quenlow.h"

namespace {

ConditionList MakeList(int rules, bool matching) {
    ConditionList list;
    for (int i = 0; i < rules; ++i) {
        Condition c;
        c._attName = "Landscape";
        c._catName = "Shape\\Wide";
        c._cmbA = matching ? 3 : 0;  // >= 4:3 or < 4:3
        list.Append(c);
    }
    return list;
}

void Evaluate(benchmark::State& state, bool matching) {
    const ConditionList list = MakeList(static_cast<int>(state.range(0)), matching);
    PictureInfo picture{};
    picture.state = kPictureSizeValid;
    picture.width = 1920;
    picture.height = 1080;
    for (auto _ : state) {
        AttributeResult* result = acGetAC(&picture, &list);
        benchmark::DoNotOptimize(result);
        acReleaseAC(result);
    }
}

void NoMatch(benchmark::State& state) { Evaluate(state, false); }
void AllMatch(benchmark::State& state) { Evaluate(state, true); }

BENCHMARK(NoMatch)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(AllMatch)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
