#include "stats_accumulator.h"

#include <algorithm>
#include <cmath>

#include "plugin/ratio_bounds.h"

StatsAccumulator::StatsAccumulator(const ConditionList& rules, std::size_t unmatchedListed)
    : _rules(rules), _unmatchedListed(unmatchedListed), _categoryOf(rules.Size()) {
    for (std::size_t i = 0; i < rules.Size(); ++i) {
        const Condition& rule = rules[i];
        _stats.rules.push_back({rule._attName.str(), rule._catName.str(), rule._bEnable, BandOf(rule), 0});
        if (!rule._bEnable) continue;
        auto& categories = _stats.categories;
        const auto known = std::find_if(categories.begin(), categories.end(),
                                        [&](const LibraryStats::Category& c) { return c.path == rule._catName.str(); });
        _categoryOf[i] = static_cast<std::size_t>(known - categories.begin());
        if (known == categories.end()) categories.push_back({rule._catName.str(), 0, 0, {}});
    }
    _given.resize(_stats.categories.size());
}

void StatsAccumulator::Add(const std::string& image, const std::string& rawImage, ImageSize size, MediaKind kind) {
    ++_stats.images;
    if (kind == MediaKind::Video) ++_stats.videos;
    for (auto& given : _given) given.clear();
    bool matched = false;
    for (std::size_t i = 0; i < _rules.Size(); ++i) {
        const Condition& rule = _rules[i];
        if (!rule._bEnable || !rule.Matches(size.width, size.height)) continue;
        matched = true;
        ++_stats.rules[i].matches;
        // Two rules giving the same name give the image one attribute.
        auto& given = _given[_categoryOf[i]];
        const auto sameName = [&](std::size_t k) { return _stats.rules[k].name == _stats.rules[i].name; };
        if (std::none_of(given.begin(), given.end(), sameName)) given.push_back(i);
    }
    for (std::size_t c = 0; c < _given.size(); ++c) {
        LibraryStats::Category& category = _stats.categories[c];
        if (_given[c].empty()) ++category.none;
        if (_given[c].size() < 2) continue;
        ++category.overlapping;
        if (category.examples.size() == kExamplesPerCategory) continue;
        LibraryStats::Overlap example{image, rawImage, {}};
        for (const std::size_t k : _given[c]) example.attributes.push_back(_stats.rules[k].name);
        category.examples.push_back(example);
    }
    if (!matched) {
        ++_stats.unmatched;
        if (_stats.unmatchedImages.size() < _unmatchedListed) {
            _stats.unmatchedImages.push_back(image);
            _stats.unmatchedRaw.push_back(rawImage);
        }
    }

    const double ratio = ImageRatio(size.width, size.height);
    if (!(ratio > 0 && std::isfinite(ratio))) {
        ++_stats.withoutRatio;
        return;
    }
    ++_ratioCounts[RoundedRatio(ratio)];
    _histogram.Add(ratio);
}

LibraryStats StatsAccumulator::Result() const {
    LibraryStats stats = _stats;
    for (const auto& [ratio, count] : _ratioCounts) stats.commonRatios.push_back({ratio, count});
    // Most images first; among equals, the smaller ratio first.
    std::stable_sort(stats.commonRatios.begin(), stats.commonRatios.end(),
                     [](const LibraryStats::CommonRatio& a, const LibraryStats::CommonRatio& b) {
                         return a.count > b.count;
                     });
    if (stats.commonRatios.size() > kCommonRatios)
        stats.commonRatios.erase(stats.commonRatios.begin() + kCommonRatios, stats.commonRatios.end());

    for (const RatioHistogram::Bin& bin : _histogram.Bins(kHistogramBins)) {
        LibraryStats::HistogramBin row{bin.low, bin.high, bin.count, {}};
        for (std::size_t i = 0; i < stats.rules.size(); ++i)
            if (stats.rules[i].enabled && stats.rules[i].band.Reaches(bin.low, bin.high)) row.rules.push_back(i);
        stats.histogram.push_back(row);
    }
    return stats;
}
