#include "stats_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "stats_text.h"
#include "tool/text/display_width.h"
#include "tool/text/number_text.h"
#include "tool/text/text_converter.h"

namespace {

constexpr double kWidth = 880, kLeft = 56, kRight = 24;
constexpr double kPlotTop = 44, kPlotHeight = 220, kAxisTitle = 302, kLanesTop = 318, kLaneHeight = 24;
constexpr double kFontSize = 12;
// Band ends beyond this far from 1:1 do not widen the axis: a rule for 1:1000
// would squash every bar.
constexpr double kFarthestBandEnd = 4;  // octaves

const char* const kColours[] = {"#4e79a7", "#f28e2b", "#59a14f", "#e15759",
                                "#b07aa1", "#76b7b2", "#edc948", "#9c755f"};

struct Tick {
    double ratio;
    const char* label;
};
const Tick kTicks[] = {
    {1.0 / 16, "1:16"}, {1.0 / 8, "1:8"}, {1.0 / 4, "1:4"}, {1.0 / 3, "1:3"}, {1.0 / 2, "1:2"},
    {9.0 / 16, "9:16"}, {2.0 / 3, "2:3"}, {3.0 / 4, "3:4"}, {1, "1:1"},       {4.0 / 3, "4:3"},
    {3.0 / 2, "3:2"},   {16.0 / 9, "16:9"}, {2, "2:1"},     {7.0 / 3, "21:9"}, {3, "3:1"},     {4, "4:1"},
    {8, "8:1"},         {16, "16:1"},
};

// One decimal, whatever the locale.
std::string Px(double value) {
    char buffer[32];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed, 1).ptr;
    return std::string(buffer, end);
}

// Text for XML character data and attribute values. Control characters,
// which XML 1.0 does not allow even as references, show as \xHH.
std::string Xml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) AppendByteEscape(out, byte);
            else out += c;
        }
    }
    return out;
}

// The axis in octaves from 1:1: the bins and the rules' finite band ends,
// with a margin.
struct Axis {
    double from = -1, to = 1;

    double X(double ratio) const {
        if (!(ratio > 0)) return kLeft;  // an open lower end, or a bound at or below 0
        const double position = std::clamp((std::log2(ratio) - from) / (to - from), 0.0, 1.0);
        return kLeft + position * (kWidth - kLeft - kRight);
    }
};

Axis AxisOf(const LibraryStats& stats) {
    double from = INFINITY, to = -INFINITY;
    const auto include = [&](double ratio) {
        from = std::min(from, std::log2(ratio));
        to = std::max(to, std::log2(ratio));
    };
    for (const LibraryStats::HistogramBin& bin : stats.histogram) {
        include(bin.low);
        include(bin.high);
    }
    for (const LibraryStats::Rule& rule : stats.rules) {
        if (!rule.enabled || rule.band.empty) continue;
        for (const double end : {rule.band.low, rule.band.high})
            if (end > 0 && std::fabs(std::log2(end)) <= kFarthestBandEnd) include(end);
    }
    Axis axis;
    if (from > to) return axis;
    // At least an octave, so that a single bar is not as wide as the picture.
    const double middle = (from + to) / 2, half = std::max(0.5, (to - from) / 2);
    const double margin = half * 0.04;
    axis.from = middle - half - margin;
    axis.to = middle + half + margin;
    return axis;
}

std::string Rect(double x, double y, double width, double height, const std::string& attributes) {
    return "<rect x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" width=\"" + Px(width) + "\" height=\"" + Px(height) +
           "\" " + attributes + "/>";
}

std::string Text(double x, double y, const std::string& text, const std::string& attributes = "") {
    return "<text x=\"" + Px(x) + "\" y=\"" + Px(y) + "\"" + (attributes.empty() ? "" : " " + attributes) + ">" +
           Xml(text) + "</text>";
}

std::string Histogram(const LibraryStats& stats, const Axis& axis) {
    const double baseline = kPlotTop + kPlotHeight;
    std::size_t most = 0;
    for (const auto& bin : stats.histogram) most = std::max(most, bin.count);
    std::string out = "<g class=\"histogram\">\n";
    out += "<line x1=\"" + Px(kLeft) + "\" y1=\"" + Px(baseline) + "\" x2=\"" + Px(kWidth - kRight) + "\" y2=\"" +
           Px(baseline) + "\" stroke=\"#333\"/>\n";
    if (most) {
        out += Text(kLeft - 6, kPlotTop + 4, std::to_string(most), "text-anchor=\"end\"") + "\n";
        out += "<line x1=\"" + Px(kLeft) + "\" y1=\"" + Px(kPlotTop) + "\" x2=\"" + Px(kWidth - kRight) + "\" y2=\"" +
               Px(kPlotTop) + "\" stroke=\"#ddd\"/>\n";
    }
    out += Text(kLeft - 6, baseline + 4, "0", "text-anchor=\"end\"") + "\n";
    for (const auto& bin : stats.histogram) {
        if (!bin.count) continue;
        const double x = axis.X(bin.low), width = std::max(1.0, axis.X(bin.high) - x - 1);
        const double height = kPlotHeight * static_cast<double>(bin.count) / static_cast<double>(most);
        out += Rect(x, baseline - height, width, height, "class=\"bin\" fill=\"#8aa6c1\"") + "\n";
    }
    out += "</g>\n";
    return out;
}

std::string Ticks(const Axis& axis) {
    const double baseline = kPlotTop + kPlotHeight;
    std::string out = "<g class=\"axis\">\n";
    double lastLabel = -INFINITY;
    for (const Tick& tick : kTicks) {
        const double position = std::log2(tick.ratio);
        if (position < axis.from || position > axis.to) continue;
        const double x = axis.X(tick.ratio);
        // Ticks too close for their labels keep only the line.
        const bool labelled = x - lastLabel >= 36;
        out += "<line class=\"tick\" data-ratio=\"" + NumberText(tick.ratio) + "\" x1=\"" + Px(x) + "\" y1=\"" +
               Px(kPlotTop) + "\" x2=\"" + Px(x) + "\" y2=\"" + Px(baseline + 4) + "\" stroke=\"" +
               (tick.ratio == 1 ? "#999" : "#e4e4e4") + "\"/>\n";
        if (!labelled) continue;
        lastLabel = x;
        out += Text(x, baseline + 18, tick.label, "text-anchor=\"middle\"") + "\n";
    }
    out += Text((kLeft + kWidth - kRight) / 2, kAxisTitle, "width : height (logarithmic)",
                "text-anchor=\"middle\" fill=\"#555\"") +
           "\n</g>\n";
    return out;
}

// The category paths of the enabled rules, in order of first use: a band's
// colour tells its category.
std::vector<std::string> CategoriesOf(const LibraryStats& stats) {
    std::vector<std::string> categories;
    for (const LibraryStats::Rule& rule : stats.rules)
        if (rule.enabled && std::find(categories.begin(), categories.end(), rule.category) == categories.end())
            categories.push_back(rule.category);
    return categories;
}

const char* ColourOf(const std::vector<std::string>& categories, const std::string& category) {
    const auto index = static_cast<std::size_t>(std::find(categories.begin(), categories.end(), category) -
                                                categories.begin());
    return kColours[index % std::size(kColours)];
}

double TextWidth(const std::string& text) { return static_cast<double>(DisplayWidth(text)) * kFontSize * 0.55; }

// Right-aligned on the title's line: a swatch and the path of each category.
std::string Legend(const std::vector<std::string>& categories) {
    std::string out = "<g class=\"legend\">\n";
    double x = kWidth - kRight;
    for (auto category = categories.rbegin(); category != categories.rend(); ++category) {
        const std::string label = category->empty() ? "(no category)" : *category;
        x -= TextWidth(label);
        out += Text(x, 24, label) + "\n";
        x -= 16;
        const std::string fill = std::string("fill=\"") + ColourOf(categories, *category) + "\" fill-opacity=\"0.75\"";
        out += Rect(x, 14, 11, 11, fill) + "\n";
        x -= 14;
    }
    return out + "</g>\n";
}

std::string Lanes(const LibraryStats& stats, const Axis& axis) {
    const std::vector<std::string> categories = CategoriesOf(stats);
    std::string out = "<g class=\"bands\">\n";
    double y = kLanesTop;
    for (std::size_t i = 0; i < stats.rules.size(); ++i) {
        const LibraryStats::Rule& rule = stats.rules[i];
        if (!rule.enabled) continue;
        const char* colour = ColourOf(categories, rule.category);
        const std::string category = rule.category.empty() ? "" : " [" + rule.category + "]";
        const std::string title = "<title>" + Xml(rule.name + category) + "</title>";
        const double labelWidth = TextWidth(rule.name);
        const double middle = y + kLaneHeight / 2 + 4;
        if (rule.band.empty) {
            out += Text(kLeft, middle, rule.name + " (never matches)", "fill=\"#888\"") + "\n";
        } else {
            const double x1 = axis.X(rule.band.low), x2 = axis.X(rule.band.high);
            out += "<g class=\"band\" data-rule=\"" + std::to_string(i) + "\">" + title +
                   Rect(x1, y + 4, std::max(1.0, x2 - x1), kLaneHeight - 8,
                        std::string("fill=\"") + colour + "\" fill-opacity=\"0.75\"");
            // Inside the band when it fits, else beside it where there is room.
            double x = x1 + 4;
            std::string colourAttribute = "fill=\"#fff\"";
            if (x2 - x1 < labelWidth + 8) {
                colourAttribute = "fill=\"#222\"";
                x = x2 + labelWidth + 4 <= kWidth ? x2 + 4 : x1 - labelWidth - 4;
            }
            out += Text(x, middle, rule.name, colourAttribute) + "</g>\n";
        }
        y += kLaneHeight;
    }
    out += "</g>\n";
    return out;
}

}  // namespace

std::string StatsSvg(const LibraryStats& stats) {
    const Axis axis = AxisOf(stats);
    std::size_t lanes = 0;
    for (const auto& rule : stats.rules) lanes += rule.enabled ? 1 : 0;
    const double height = kLanesTop + static_cast<double>(lanes) * kLaneHeight + 12;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Px(kWidth) + "\" height=\"" + Px(height) +
                      "\" viewBox=\"0 0 " + Px(kWidth) + " " + Px(height) +
                      "\" font-family=\"sans-serif\" font-size=\"" + Px(kFontSize) + "\">\n";
    out += Rect(0, 0, kWidth, height, "fill=\"#fff\"") + "\n";
    out += Text(kLeft, 24, ImagesText(stats) + ": their ratios, and the ratios each rule passes",
                "font-size=\"14\"") +
           "\n" + Legend(CategoriesOf(stats));
    // The ticks' lines go behind the bars.
    out += Ticks(axis) + Histogram(stats, axis) + Lanes(stats, axis) + "</svg>\n";
    return out;
}
