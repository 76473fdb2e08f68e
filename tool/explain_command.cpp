/*
 * Explains how each rule of a file judges one image size, then lists the attributes that size
 * receives. The size comes from the operand's text or, failing that, from an image file's header.
 * The rules are kept in two parallel lists: the loaded one feeds tests and descriptions, the UTF-8
 * one feeds headings and attribute names.
 */
#include <cstdio>

#include "commands.h"
#include "explanation.h"
#include "number_text.h"
#include "platform.h"
#include "plugin/attribute_result.h"
#include "rule_bounds.h"
#include "rule_file.h"
#include "rule_texts.h"
#include "text_converter.h"

namespace {

void Print(const std::string& line) { std::fprintf(stdout, "%s\n", line.c_str()); }

}  // namespace

int RunExplain(const CommandLine& line) {
    if (line.operands.size() != 2) throw UsageError("explain needs a rule file and one image or WIDTHxHEIGHT");
    TextConverter names(line.codePage);
    // Descriptions are converted from code page 932 whatever --codepage says; that option affects
    // only the rules' own texts.
    TextConverter descriptions(932);
    const ConditionList rules = LoadRuleFile(line.operands[0]).rules;
    const ConditionList shown = WithUtf8Texts(rules, names);

    const std::string& operand = line.operands[1];
    std::string imageName = operand;
    ImageSizeResult read;
    read.size = ParseSizeArgument(operand);
    // A size is tried first, so a file named 640x480 has to be given as ./640x480.
    if (!read.size) {
        const auto file = PathFromUtf8(operand);
        imageName = DisplayPath(file);
        read = ReadImageSize(file);
    }
    if (!read.size) {
        std::fprintf(stderr, "quenlow: %s: %s\n", imageName.c_str(), read.error.c_str());
        return 1;
    }
    const ImageSize size = *read.size;

    Print("image " + imageName + ": " + std::to_string(size.width) + "x" + std::to_string(size.height) +
          ", ratio " + NumberText(ImageRatio(size.width, size.height)));
    for (std::size_t i = 0; i < rules.Size(); ++i) {
        const Condition& rule = rules[i];
        Print(RuleHeading(i, shown[i]) + (rule._bEnable ? ", enabled" : ", disabled"));
        Print("  condition: " + DescriptionUtf8(rule, descriptions));
        // Disabled rules are tested too, so the result can say whether the rule would have held if
        // enabled.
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
        // The first name follows a space and later ones a comma, as in: attributes: "wide"
        // [shape], "16:9". An empty category path gets no brackets.
        summary += (i ? ", \"" : " \"") + std::string(attributes.AttName(i)) + "\"";
        if (*attributes.CatPath(i)) summary += " [" + std::string(attributes.CatPath(i)) + "]";
    }
    if (attributes.Empty()) summary += " none";
    Print(summary);
    return 0;
}
