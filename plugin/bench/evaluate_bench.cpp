// Cost of one evaluation through acGetAC: a rule set that never matches, one
// where every rule matches and gives an attribute, and a hundred rules of mixed
// types and operators with none or two of them matching. Two reference loops
// over the same mixed rules show what the evaluation is measured against: the
// ratio test of every rule worked out per image, and the floor of comparisons
// against bounds worked out beforehand.
#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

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

PictureInfo Picture(int width, int height) {
    PictureInfo picture{};
    picture.state = kPictureSizeValid;
    picture.width = width;
    picture.height = height;
    return picture;
}

void Evaluate(benchmark::State& state, const ConditionList& list, const PictureInfo& picture) {
    for (auto _ : state) {
        AttributeResult* result = acGetAC(&picture, &list);
        benchmark::DoNotOptimize(result);
        acReleaseAC(result);
    }
}

void NoMatch(benchmark::State& state) {
    Evaluate(state, MakeList(static_cast<int>(state.range(0)), false), Picture(1920, 1080));
}
void AllMatch(benchmark::State& state) {
    Evaluate(state, MakeList(static_cast<int>(state.range(0)), true), Picture(1920, 1080));
}

// A hundred rules of every type and operator, tolerance 0.01, none of which a
// square image passes; with `matching`, two of them (the 34th and the 67th) do.
ConditionList MixedList(bool matching) {
    ConditionList list;
    for (int i = 0; i < 100; ++i) {
        Condition c;
        c._attName = "Attribute";
        c._catName = "Shape\\Mixed";
        switch (i % 5) {
        case 0: c._cmbA = 2; c._aw = 12 + i % 7; c._ah = 9; break;                  // = 4:3 ... 2:1
        case 1: c._cmbA = i % 2; c._aw = 3 + i % 3; c._ah = 8; break;               // < or <= below 1
        case 2: c._cmbA = 3 + i % 2; c._aw = 16 + i % 5; c._ah = 9; break;          // > or >= above 1
        case 3:
            c._type = 1;
            c._bw1 = 5 + i % 3; c._bh1 = 4; c._cmbB1 = i % 2;                        // range above 1
            c._bw2 = 2; c._bh2 = 1; c._cmbB2 = 1 - i % 2;
            break;
        default:
            c._type = 1;
            c._bw1 = 1; c._bh1 = 3; c._cmbB1 = i % 2;                                // range below 1
            c._bw2 = 2 + i % 2; c._bh2 = 5; c._cmbB2 = 1 - i % 2;
            break;
        }
        if (matching && i == 33) {
            c._type = 0; c._cmbA = 2; c._aw = 1; c._ah = 1;
            c._attName = "Square";
        }
        if (matching && i == 66) {
            c._type = 1; c._bw1 = 3; c._bh1 = 4; c._cmbB1 = 1; c._bw2 = 4; c._bh2 = 3; c._cmbB2 = 1;
            c._attName = "Near square";
        }
        list.Append(c);
    }
    return list;
}

void Mixed(benchmark::State& state) { Evaluate(state, MixedList(state.range(0) != 0), Picture(1000, 1000)); }

// Reference: every rule's test worked out per image, two divisions per rule,
// without building a result.
void RatioTestPerRule(benchmark::State& state) {
    const ConditionList list = MixedList(state.range(0) != 0);
    const PictureInfo picture = Picture(1000, 1000);
    for (auto _ : state) {
        int matches = 0;
        for (const Condition& rule : list) matches += rule._bEnable && rule.Matches(picture.width, picture.height);
        benchmark::DoNotOptimize(matches);
    }
}

// Reference floor: one closed interval per rule known beforehand, one ratio
// per image, two comparisons per rule, no result. The bounds only stand in for
// the rules' own in cost.
void Floor(benchmark::State& state) {
    const ConditionList list = MixedList(state.range(0) != 0);
    struct Interval {
        double lo;
        double hi;
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Interval> bounds;
    for (const Condition& c : list) {
        if (c._type == 0) {
            const double t = static_cast<double>(c._aw) / c._ah;
            const bool below = c._cmbA <= 2, above = c._cmbA >= 2;
            bounds.push_back({above ? t - c._hint : -inf, below ? t + c._hint : inf});
        } else {
            bounds.push_back({static_cast<double>(c._bw1) / c._bh1 - c._hint,
                              static_cast<double>(c._bw2) / c._bh2 + c._hint});
        }
    }
    const PictureInfo picture = Picture(1000, 1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bounds.data());
        const double r = static_cast<double>(picture.width) / picture.height;
        int matches = 0;
        for (const Interval& b : bounds) matches += b.lo <= r && r <= b.hi;
        benchmark::DoNotOptimize(matches);
    }
}

BENCHMARK(NoMatch)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(AllMatch)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(Mixed)->ArgName("matching")->Arg(0)->Arg(1);
BENCHMARK(RatioTestPerRule)->ArgName("matching")->Arg(0)->Arg(1);
BENCHMARK(Floor)->ArgName("matching")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
