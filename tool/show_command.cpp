#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "rule_file.h"
#include "rule_texts.h"
#include "text_converter.h"

namespace {

// Terminal columns taken by UTF-8 text: two for the wide characters of East
// Asian scripts and the full-width forms, one for the others.
std::size_t DisplayWidth(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, text.size() - i);
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                          (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                          (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                          (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
        width += wide ? 2 : 1;
        i += length;
    }
    return width;
}

std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(width - std::min(width, DisplayWidth(text)), ' ');
}

}  // namespace

int RunShow(const CommandLine& line) {
    if (line.operands.size() != 1) throw UsageError("show needs one rule file");
    TextConverter names(line.codePage);
    TextConverter descriptions(932);
    const ConditionList rules = LoadRuleFile(line.operands[0]).rules;
    const ConditionList shown = WithUtf8Texts(rules, names);

    struct Row {
        std::string index, box, name, category, description;
    };
    std::vector<Row> rows{{"#", "on", "attribute", "category", "condition"}};
    for (std::size_t i = 0; i < rules.Size(); ++i)
        rows.push_back({std::to_string(i), rules[i]._bEnable ? "[x]" : "[ ]", shown[i]._attName.str(),
                        shown[i]._catName.str(), DescriptionUtf8(rules[i], descriptions)});
    std::size_t indexWidth = 0, nameWidth = 0, categoryWidth = 0;
    for (const Row& row : rows) {
        indexWidth = std::max(indexWidth, DisplayWidth(row.index));
        nameWidth = std::max(nameWidth, DisplayWidth(row.name));
        categoryWidth = std::max(categoryWidth, DisplayWidth(row.category));
    }
    for (const Row& row : rows) {
        const std::string text = Padded(row.index, indexWidth) + "  " + Padded(row.box, 3) + "  " +
                                 Padded(row.name, nameWidth) + "  " + Padded(row.category, categoryWidth) + "  " +
                                 row.description;
        std::fprintf(stdout, "%s\n", text.c_str());
    }
    return 0;
}
