#include "stats_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ratio_names.h"
#include "tool/text/display_width.h"

namespace {

constexpr std::size_t kColumns = 80;

std::string RightAligned(const std::string& text, std::size_t width) {
    return std::string(width - std::min(width, DisplayWidth(text)), ' ') + text;
}

std::string Line(const std::string& text) { return Fitted(text, kColumns) + "\n"; }

std::string RuleLabel(const LibraryStats::Rule& rule) {
    std::string label = rule.name;
    if (!rule.category.empty()) label += " [" + rule.category + "]";
    if (!rule.enabled) label += " (disabled)";
    return label;
}

// count of total as a percentage with one decimal, rounded half up.
std::string Percent(std::size_t count, std::size_t total) {
    const auto tenths = static_cast<unsigned long long>((count * 2000ULL + total) / (2 * total));
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

std::string Rules(const LibraryStats& stats) {
    if (stats.rules.empty()) return "no rules\n";
    const std::size_t indexWidth = std::to_string(stats.rules.size() - 1).size();
    const std::size_t labelWidth = kColumns - 2 - indexWidth - 2 - 10;
    std::string out = Padded("rule", 2 + indexWidth + 2 + labelWidth) + RightAligned("images", 10) + "\n";
    for (std::size_t i = 0; i < stats.rules.size(); ++i) {
        const LibraryStats::Rule& rule = stats.rules[i];
        out += "  " + RightAligned(std::to_string(i), indexWidth) + "  " +
               Padded(Fitted(RuleLabel(rule), labelWidth), labelWidth) +
               RightAligned(std::to_string(rule.matches), 10) + "\n";
    }
    return out;
}

std::string Categories(const LibraryStats& stats) {
    if (stats.categories.empty()) return "";
    const std::size_t labelWidth = kColumns - 2 - 16 - 8;
    std::string out = "\n" + Padded("category", 2 + labelWidth) + RightAligned("2+ attributes", 16) +
                      RightAligned("none", 8) + "\n";
    for (const LibraryStats::Category& category : stats.categories) {
        out += "  " + Padded(Fitted("[" + category.path + "]", labelWidth), labelWidth) +
               RightAligned(std::to_string(category.overlapping), 16) +
               RightAligned(std::to_string(category.none), 8) + "\n";
        for (const LibraryStats::Overlap& example : category.examples) {
            std::string attributes;
            for (const std::string& name : example.attributes) attributes += (attributes.empty() ? "" : ", ") + name;
            out += Line("    " + example.image + ": " + attributes);
        }
    }
    return out;
}

std::string Unmatched(const LibraryStats& stats) {
    std::string out = "\nimages matching no rule: " + std::to_string(stats.unmatched) + "\n";
    for (const std::string& image : stats.unmatchedImages) out += Line("  " + image);
    const std::size_t unlisted = stats.unmatched - stats.unmatchedImages.size();
    if (unlisted)
        out += "  ... and " + std::to_string(unlisted) + " more (--all-unmatched lists them)\n";
    return out;
}

std::string CommonRatios(const LibraryStats& stats) {
    if (stats.commonRatios.empty()) return "";
    const std::size_t withRatio = stats.images - stats.withoutRatio;
    std::string out = "\nmost common ratios (to 3 significant digits)\n" + RightAligned("images", 10) +
                      RightAligned("share", 8) + "  " + Padded("ratio", 12) + "nearest\n";
    for (const LibraryStats::CommonRatio& common : stats.commonRatios)
        out += RightAligned(std::to_string(common.count), 10) + RightAligned(Percent(common.count, withRatio), 8) +
               "  " + Padded(common.ratio.Text(), 12) + NearestSimpleFraction(common.ratio.Value()) + "\n";
    return out;
}

// "0 2 5-9": runs of three or more consecutive rules shortened.
std::string RuleNumbers(const std::vector<std::size_t>& rules) {
    std::string out;
    for (std::size_t i = 0; i < rules.size();) {
        std::size_t end = i + 1;
        while (end < rules.size() && rules[end] == rules[end - 1] + 1) ++end;
        out += (out.empty() ? "" : " ") + std::to_string(rules[i]);
        if (end - i >= 3) {
            out += "-" + std::to_string(rules[end - 1]);
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// "1/12" for a row of one 1/12-octave bin, "1/4" for three.
std::string OctaveFraction(const LibraryStats::HistogramBin& row) {
    const auto twelfths = static_cast<long>(std::lround(std::log2(row.high / row.low) * 12));
    const long common = std::gcd(twelfths, 12L);
    return std::to_string(twelfths / common) + (common == 12 ? "" : "/" + std::to_string(12 / common));
}

std::string Histogram(const LibraryStats& stats) {
    const auto& rows = stats.histogram;
    if (rows.empty()) return "";
    std::vector<std::string> ranges;
    std::size_t rangeWidth = 6, countWidth = 6, most = 0;
    for (const LibraryStats::HistogramBin& row : rows) {
        ranges.push_back(RoundedRatio(row.low).Text() + "-" + RoundedRatio(row.high).Text());
        rangeWidth = std::max(rangeWidth, ranges.back().size());
        countWidth = std::max(countWidth, std::to_string(row.count).size());
        most = std::max(most, row.count);
    }
    const std::size_t rulesWidth = 16;
    const std::size_t barWidth = kColumns - 2 - rangeWidth - 2 - countWidth - 1 - 2 - rulesWidth;

    std::string out = "\nratio histogram (logarithmic, rows of " + OctaveFraction(rows.front()) + " octave)\n";
    out += "  " + Padded("ratios", rangeWidth) + "  " + Padded("", barWidth) + " " +
           RightAligned("images", countWidth) + "  rules\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const LibraryStats::HistogramBin& row = rows[r];
        // Any image shows as at least one mark.
        const std::size_t length = row.count ? std::max<std::size_t>(1, row.count * barWidth / most) : 0;
        out += "  " + Padded(ranges[r], rangeWidth) + "  " + Padded(std::string(length, '#'), barWidth) + " " +
               RightAligned(std::to_string(row.count), countWidth) + "  " +
               Fitted(RuleNumbers(row.rules), rulesWidth) + "\n";
    }
    return out;
}

}  // namespace

std::string ImagesText(const LibraryStats& stats) {
    const std::size_t pictures = stats.images - stats.videos;
    if (stats.videos == 0) return std::to_string(pictures) + " images";
    return std::to_string(pictures) + (pictures == 1 ? " image, " : " images, ") + std::to_string(stats.videos) +
           (stats.videos == 1 ? " video" : " videos");
}

std::string StatsText(const LibraryStats& stats) {
    std::string out = ImagesText(stats);
    if (stats.unreadable) out += ", " + std::to_string(stats.unreadable) + " more could not be read";
    out += "\n";
    if (stats.withoutRatio)
        out += std::to_string(stats.withoutRatio) + " with a width or height of 0, left out of the ratios\n";
    out += "\n" + Rules(stats) + Categories(stats) + Unmatched(stats) + CommonRatios(stats) +
           Histogram(stats);
    return out;
}
