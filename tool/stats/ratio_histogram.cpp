#include "ratio_histogram.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the bin of index k begins, on the ratio axis.
double Edge(double k) { return std::exp2((k - 0.5) / RatioHistogram::kBinsPerOctave); }

}  // namespace

void RatioHistogram::Add(double ratio) {
    const double position = std::floor(std::log2(ratio) * kBinsPerOctave + 0.5);
    const int k = static_cast<int>(std::clamp(position, double(-kReach), double(kReach)));
    ++_counts[static_cast<std::size_t>(k + kReach)];
}

std::vector<RatioHistogram::Bin> RatioHistogram::Bins(std::size_t maxBins) const {
    const auto used = [](std::size_t count) { return count != 0; };
    const auto first = std::find_if(_counts.begin(), _counts.end(), used);
    if (first == _counts.end()) return {};
    const auto last = std::find_if(_counts.rbegin(), _counts.rend(), used).base() - 1;
    const int lo = static_cast<int>(first - _counts.begin()) - kReach;
    const int hi = static_cast<int>(last - _counts.begin()) - kReach;

    // Merged by an odd factor, bin j holds the bins j * factor - half to
    // j * factor + half, so the one holding 1:1 stays centred on it.
    int factor = 1, half = 0;
    const auto mergedIndex = [&](int k) { return static_cast<int>(std::floor(double(k + half) / factor)); };
    while (static_cast<std::size_t>(mergedIndex(hi) - mergedIndex(lo) + 1) > maxBins) {
        factor *= 3;
        half = factor / 2;
    }
    std::vector<Bin> bins;
    for (int j = mergedIndex(lo); j <= mergedIndex(hi); ++j) {
        Bin bin{Edge(j * factor - half), Edge(j * factor + half + 1), 0};
        for (int k = std::max(j * factor - half, -kReach); k <= std::min(j * factor + half, kReach); ++k)
            bin.count += _counts[static_cast<std::size_t>(k + kReach)];
        bins.push_back(bin);
    }
    return bins;
}
