#include "stats_json.h"

#include <algorithm>
#include <cmath>

#include "ratio_names.h"
#include "tool/output/tag_writer.h"
#include "tool/text/number_text.h"

namespace {

std::string Number(double value) { return std::isfinite(value) ? NumberText(value) : "null"; }

std::string Bool(bool value) { return value ? "true" : "false"; }

template <typename Items, typename Write>
std::string Array(const Items& items, Write write, const char* separator = ",") {
    std::string out = "[";
    for (const auto& item : items) out += (out.size() > 1 ? separator : "") + write(item);
    return out + "]";
}

std::string Range(const RuleBand& band) {
    if (band.empty) return "null";
    return "{\"low\":" + Number(band.low) + ",\"low_included\":" + Bool(std::isfinite(band.low) && !band.lowStrict) +
           ",\"high\":" + Number(band.high) +
           ",\"high_included\":" + Bool(std::isfinite(band.high) && !band.highStrict) + "}";
}

std::string Rule(const LibraryStats::Rule& rule) {
    return "{\"name\":" + JsonString(rule.name) + ",\"category\":" + JsonString(rule.category) +
           ",\"enabled\":" + Bool(rule.enabled) + ",\"range\":" + Range(rule.band) +
           ",\"matches\":" + std::to_string(rule.matches) + "}";
}

std::string Category(const LibraryStats::Category& category) {
    const auto example = [](const LibraryStats::Overlap& overlap) {
        return "{" + JsonImageFields("image", overlap.image, overlap.rawImage) +
               ",\"attributes\":" + Array(overlap.attributes, JsonString) + "}";
    };
    return "{\"category\":" + JsonString(category.path) + ",\"overlapping\":" + std::to_string(category.overlapping) +
           ",\"none\":" + std::to_string(category.none) + ",\"examples\":" + Array(category.examples, example) + "}";
}

std::string CommonRatio(const LibraryStats::CommonRatio& common) {
    return "{\"ratio\":" + common.ratio.Text() + ",\"fraction\":" +
           JsonString(NearestSimpleFraction(common.ratio.Value())) + ",\"images\":" + std::to_string(common.count) +
           "}";
}

std::string Bin(const LibraryStats::HistogramBin& bin) {
    const auto index = [](std::size_t rule) { return std::to_string(rule); };
    return "{\"low\":" + Number(bin.low) + ",\"high\":" + Number(bin.high) + ",\"images\":" +
           std::to_string(bin.count) + ",\"rules\":" + Array(bin.rules, index) + "}";
}

// Beside the unmatched images, where a name is not UTF-8, the bytes of each
// name: null for those that are.
std::string UnmatchedBytes(const std::vector<std::string>& raw) {
    if (std::all_of(raw.begin(), raw.end(), [](const std::string& name) { return name.empty(); })) return "";
    const auto bytes = [](const std::string& name) { return name.empty() ? "null" : "\"" + Base64(name) + "\""; };
    return ",\n\"images_bytes\":" + Array(raw, bytes, ",\n");
}

}  // namespace

std::string StatsJson(const LibraryStats& stats) {
    const char* const line = ",\n";
    return "{\"images\":" + std::to_string(stats.images) + ",\"videos\":" + std::to_string(stats.videos) +
           ",\"unreadable\":" + std::to_string(stats.unreadable) +
           ",\"without_ratio\":" + std::to_string(stats.withoutRatio) + ",\n\"rules\":" +
           Array(stats.rules, Rule, line) + ",\n\"categories\":" + Array(stats.categories, Category, line) +
           ",\n\"unmatched\":{\"count\":" + std::to_string(stats.unmatched) +
           ",\"images\":" + Array(stats.unmatchedImages, JsonString, line) + UnmatchedBytes(stats.unmatchedRaw) + "}" +
           ",\n\"common_ratios\":" + Array(stats.commonRatios, CommonRatio, line) +
           ",\n\"histogram\":" + Array(stats.histogram, Bin, line) + "}\n";
}
