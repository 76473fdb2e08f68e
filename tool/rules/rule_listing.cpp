#include "rule_listing.h"

#include <algorithm>
#include <cmath>

#include "plugin/ratio_bounds.h"
#include "rule_check.h"
#include "rule_file.h"
#include "rule_texts.h"
#include "tool/output/tag_writer.h"
#include "tool/text/display_width.h"
#include "tool/text/number_text.h"
#include "tool/text/text_converter.h"

namespace {

std::string Number(double value) { return std::isfinite(value) ? NumberText(value) : "null"; }

std::string Bound(const RatioSide& bound) {
    if (!bound.present) return "null";
    return "{\"ratio\":" + JsonString(std::to_string(bound.width) + ":" + std::to_string(bound.height)) +
           ",\"value\":" + Number(bound.value) + ",\"included\":" + (bound.strict ? "false" : "true") + "}";
}

std::string Bounds(const Condition& rule) {
    const RuleSides bounds = RuleSides::Of(rule);
    if (bounds.neverHolds) return "null";
    return "{\"lower\":" + Bound(bounds.lower) + ",\"upper\":" + Bound(bounds.upper) + "}";
}

}  // namespace

std::string RuleTable(const ConditionList& rules, const std::vector<std::size_t>& positions, TextConverter& names,
                      TextConverter& descriptions) {
    struct Row {
        std::string index, box, name, category, description;
    };
    std::vector<Row> rows{{"#", "on", "attribute", "category", "condition"}};
    for (const std::size_t i : positions)
        rows.push_back({std::to_string(i), rules[i]._bEnable ? "[x]" : "[ ]", names.ToUtf8(rules[i]._attName.str()),
                        names.ToUtf8(rules[i]._catName.str()), DescriptionUtf8(rules[i], descriptions)});
    std::size_t indexWidth = 0, nameWidth = 0, categoryWidth = 0;
    for (const Row& row : rows) {
        indexWidth = std::max(indexWidth, DisplayWidth(row.index));
        nameWidth = std::max(nameWidth, DisplayWidth(row.name));
        categoryWidth = std::max(categoryWidth, DisplayWidth(row.category));
    }
    std::string table;
    for (const Row& row : rows)
        table += Padded(row.index, indexWidth) + "  " + Padded(row.box, 3) + "  " + Padded(row.name, nameWidth) +
                 "  " + Padded(row.category, categoryWidth) + "  " + row.description + "\n";
    return table;
}

std::string RulesJson(const ConditionList& rules, TextConverter& names, TextConverter& descriptions) {
    std::string json = "[";
    for (std::size_t i = 0; i < rules.Size(); ++i) {
        const Condition& rule = rules[i];
        const auto integer = [](const char* key, std::int32_t value) {
            return ",\"" + std::string(key) + "\":" + std::to_string(value);
        };
        json += (i ? ",\n" : "\n") + std::string("{\"index\":") + std::to_string(i) +
                ",\"_bEnable\":" + (rule._bEnable ? "true" : "false") +
                ",\"_attName\":" + JsonString(names.ToUtf8(rule._attName.str())) +
                ",\"_catName\":" + JsonString(names.ToUtf8(rule._catName.str())) + integer("_type", rule._type) +
                integer("_aw", rule._aw) + integer("_ah", rule._ah) + integer("_bw1", rule._bw1) +
                integer("_bh1", rule._bh1) + integer("_bw2", rule._bw2) + integer("_bh2", rule._bh2) +
                integer("_cmbA", rule._cmbA) + integer("_cmbB1", rule._cmbB1) + integer("_cmbB2", rule._cmbB2) +
                ",\"_hint\":" + Number(rule._hint) +
                ",\"description\":" + JsonString(DescriptionUtf8(rule, descriptions)) +
                ",\"bounds\":" + Bounds(rule) + "}";
    }
    return json + (rules.Size() ? "\n]\n" : "]\n");
}

std::string FindingLines(const ConditionList& rules, const std::vector<std::size_t>& positions,
                         TextConverter& names) {
    std::string lines;
    for (const std::size_t i : positions) {
        const Condition shown = WithUtf8Texts(rules[i], names);
        for (const std::string& finding : CheckRule(shown)) lines += RuleHeading(i, shown) + ": " + finding + "\n";
    }
    return lines;
}

std::string ChangeReport(const ConditionList& rules, const std::vector<std::size_t>& positions, unsigned codePage) {
    TextConverter names(codePage);
    TextConverter descriptions(932);
    return RuleTable(rules, positions, names, descriptions) + FindingLines(rules, positions, names);
}

std::string RemovalReport(const ConditionList& rules, const std::vector<std::size_t>& positions, unsigned codePage) {
    TextConverter names(codePage);
    TextConverter descriptions(932);
    return RuleTable(rules, positions, names, descriptions);
}
