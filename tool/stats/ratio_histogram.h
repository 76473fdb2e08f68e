#pragma once

#include <array>
#include <cstddef>
#include <vector>

// Counts of image ratios over a logarithmic axis, so that 1:2 and 2:1 lie as
// far from square on either side. The bins are 1/12 octave wide and centred
// on 1:1, which puts 4:3, 3:2, 16:9 and 2:1 near their bins' middles; they
// reach from 2^-32 to 2^32, past any ratio of two 32-bit sizes.
class RatioHistogram {
public:
    static constexpr int kBinsPerOctave = 12;

    // A positive, finite ratio.
    void Add(double ratio);

    struct Bin {
        double low;   // the bin holds ratios from low up to but not including high
        double high;
        std::size_t count;
    };
    // The bins from the first to the last that holds a ratio, empty ones
    // between included; neighbours are merged in threes as often as needed
    // to keep to maxBins, the middle bin staying centred on 1:1. Empty when
    // no ratio was added.
    std::vector<Bin> Bins(std::size_t maxBins) const;

private:
    static constexpr int kReach = 32 * kBinsPerOctave;  // bins on either side of 1:1
    std::array<std::size_t, 2 * kReach + 1> _counts{};
};
