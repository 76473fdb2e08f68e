#include <cstdio>
#include <optional>
#include <string>

#include "commands.h"
#include "plugin/attribute_result.h"
#include "plugin/ratio_bounds.h"
#include "tool/imageinfo/image_header.h"
#include "tool/platform/platform.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/explanation.h"
#include "tool/rules/rule_file.h"
#include "tool/rules/rule_texts.h"
#include "tool/text/number_text.h"
#include "tool/text/text_converter.h"

namespace {

void Print(const std::string& line) { WriteOutput(line + "\n"); }

std::string SizeText(ImageSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// How a viewer shows the stored picture for each orientation code. The
// direction of a quarter turn is left out: for HEIF files only the turn's
// effect on the size is known.
const char* OrientationText(int orientation) {
    static const char* const kTexts[] = {"shown as stored",
                                         "shown mirrored left to right",
                                         "shown turned 180 degrees",
                                         "shown mirrored top to bottom",
                                         "shown mirrored and turned a quarter, width and height exchanged",
                                         "shown turned a quarter, width and height exchanged",
                                         "shown mirrored and turned a quarter, width and height exchanged",
                                         "shown turned a quarter, width and height exchanged"};
    return kTexts[orientation >= 1 && orientation <= 8 ? orientation - 1 : 0];
}

}  // namespace

int RunExplain(const CommandLine& line) {
    if (line.operands.size() != 2) throw UsageError("explain needs a rule file and one image or WIDTHxHEIGHT");
    TextConverter names(line.codePage);
    TextConverter descriptions(932);
    const ConditionList rules = LoadRuleFile(line.operands[0]).rules;
    const ConditionList shown = WithUtf8Texts(rules, names);

    const std::string& operand = line.operands[1];
    std::string imageName = operand;
    std::optional<ImageHeader> header;
    std::optional<ImageSize> given = ParseSizeArgument(operand);
    if (!given) {
        const auto file = PathFromUtf8(operand);
        imageName = DisplayPath(file);
        const ImageHeaderResult read = ReadImageHeader(file);
        if (!read.header) {
            std::fprintf(stderr, "quenlow: %s: %s\n", imageName.c_str(), read.error.c_str());
            return 1;
        }
        header = read.header;
    }
    const ImageSize size = header ? ShownSize(*header) : *given;

    const bool video = header && header->kind == MediaKind::Video;
    Print((video ? "video " : "image ") + imageName + ": " + SizeText(size) + ", ratio " +
          NumberText(ImageRatio(size.width, size.height), kRatioDigits));
    // A video stores its picture in pixels that need not be square and turns
    // it by a matrix; its "stored" size is the one players show before the turn.
    if (header)
        Print("  stored " + SizeText(header->stored) +
              (video ? " (the video's display size, pixel aspect applied, before any turn)" : "") + ", orientation " +
              std::to_string(header->orientation) + ": " + OrientationText(header->orientation));
    for (std::size_t i = 0; i < rules.Size(); ++i) {
        const Condition& rule = rules[i];
        Print(RuleHeading(i, shown[i]) + (rule._bEnable ? ", enabled" : ", disabled"));
        Print("  condition: " + DescriptionUtf8(rule, descriptions));
        const TestExplanation explanation = ExplainTest(rule, size.width, size.height);
        for (const std::string& step : explanation.lines) Print("  " + step);
        std::string result = explanation.holds && rule._bEnable ? "match" : "no match";
        if (!rule._bEnable)
            result += explanation.holds ? " (disabled; its test holds)" : " (disabled; its test fails too)";
        Print("  result: " + result);
    }

    AttributeResult attributes;
    CollectAttributes(shown, size.width, size.height, attributes);
    std::string summary = "attributes:";
    for (std::size_t i = 0; i < attributes.Size(); ++i) {
        summary += (i ? ", \"" : " \"") + std::string(attributes.AttName(i)) + "\"";
        if (*attributes.CatPath(i)) summary += " [" + std::string(attributes.CatPath(i)) + "]";
    }
    if (attributes.Empty()) summary += " none";
    Print(summary);
    return 0;
}
