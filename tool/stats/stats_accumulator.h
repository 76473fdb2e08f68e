#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "library_stats.h"
#include "plugin/condition_list.h"
#include "ratio_histogram.h"
#include "ratio_names.h"
#include "tool/imageinfo/image_header.h"

// Gathers the stats of images one at a time, evaluating each as tag does.
// Its memory does not grow with the number of images, apart from the list of
// unmatched images when all of them are asked for.
class StatsAccumulator {
public:
    static constexpr std::size_t kExamplesPerCategory = 3;
    static constexpr std::size_t kCommonRatios = 10;
    static constexpr std::size_t kHistogramBins = 48;

    // rules with UTF-8 texts; unmatchedListed: how many unmatched images to name.
    StatsAccumulator(const ConditionList& rules, std::size_t unmatchedListed);

    // rawImage: RawName of the image.
    void Add(const std::string& image, const std::string& rawImage, ImageSize size,
             MediaKind kind = MediaKind::Image);
    void AddUnreadable() { ++_stats.unreadable; }

    LibraryStats Result() const;

private:
    const ConditionList _rules;
    std::size_t _unmatchedListed;
    LibraryStats _stats;  // all but the ratios
    std::vector<std::size_t> _categoryOf;  // per rule; only enabled rules have one
    std::map<RoundedRatio, std::size_t> _ratioCounts;
    RatioHistogram _histogram;
    // Per category, the rules that gave the current image an attribute, one
    // per name; kept between images so that an image allocates nothing.
    std::vector<std::vector<std::size_t>> _given;
};
