#include "example_rules.h"

#include "rule_input.h"

namespace {

const struct {
    const char* name;
    const char* condition;
    const char* category;
    const char* tolerance;  // the record's default when null
    bool enabled;
} kExamples[] = {
    {"横長", "> 1:1", "形状\\向き", "0", true},
    {"縦長", "< 1:1", "形状\\向き", "0", true},
    {"正方形", "= 1:1", "形状\\向き", nullptr, true},
    {"4:3", "= 4:3", "形状\\縦横比", nullptr, true},
    {"3:2", "= 3:2", "形状\\縦横比", nullptr, true},
    {"16:9", "= 16:9", "形状\\縦横比", nullptr, true},
    {"パノラマ", ">= 2:1", "形状\\縦横比", nullptr, true},
    {"縦位置の写真", "2:3 <= r <= 3:4", "形状\\縦横比", nullptr, true},
    {"21:9", "= 21:9", "形状\\縦横比", nullptr, false},
};

}  // namespace

std::vector<Condition> ExampleRules(TextEncoder& encoder) {
    std::vector<Condition> rules;
    for (const auto& example : kExamples) {
        RuleInput input{example.name, example.condition, example.category, std::nullopt};
        if (example.tolerance) input.tolerance = example.tolerance;
        Condition rule;
        rule._bEnable = example.enabled;
        ApplyRuleInput(input, encoder, rule);
        rules.push_back(rule);
    }
    return rules;
}
