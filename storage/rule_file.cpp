// The rule-set file: section "Conditions" with the rule count "num", and one
// section "Condition<i>" per rule with a key per field.

#include <stdexcept>
#include <string>

#include "plugin/condition_list.h"
#include "profile_file.h"
#include "profile_text_forms.h"
#include "rule_file.h"

namespace {

std::string RuleSection(std::uint32_t index) { return "Condition" + FormatProfileValue(index); }

}  // namespace

// Missing keys take the load's own defaults, not those of a new rule.
void Condition::Load(const CProfileFile& file, const char* section) {
    _bEnable = file.Read(section, "_bEnable", 1) != 0;
    _attName = file.Read(section, "_attName", CString());
    _catName = file.Read(section, "_catName", CString());
    _type = file.Read(section, "_type", 0);
    _aw = file.Read(section, "_aw", 0);
    _ah = file.Read(section, "_ah", 0);
    _bw1 = file.Read(section, "_bw1", 0);
    _bh1 = file.Read(section, "_bh1", 0);
    _bw2 = file.Read(section, "_bw2", 0);
    _bh2 = file.Read(section, "_bh2", 0);
    _cmbA = file.Read(section, "_cmbA", 0);
    _cmbB1 = file.Read(section, "_cmbB1", 0);
    _cmbB2 = file.Read(section, "_cmbB2", 0);
    _hint = file.Read(section, "_hint", 0.0);
}

void Condition::Save(const CProfileFile& file, const char* section) const {
    file.Write(section, "_bEnable", _bEnable ? 1 : 0);
    file.Write(section, "_attName", _attName.c_str());
    file.Write(section, "_catName", _catName.c_str());
    file.Write(section, "_type", _type);
    file.Write(section, "_aw", _aw);
    file.Write(section, "_ah", _ah);
    file.Write(section, "_bw1", _bw1);
    file.Write(section, "_bh1", _bh1);
    file.Write(section, "_bw2", _bw2);
    file.Write(section, "_bh2", _bh2);
    file.Write(section, "_cmbA", _cmbA);
    file.Write(section, "_cmbB1", _cmbB1);
    file.Write(section, "_cmbB2", _cmbB2);
    file.Write(section, "_hint", _hint);
}

ConditionList::ConditionList(const char* profilePath) {
    const CProfileFile file(profilePath);
    const std::uint32_t count = file.Read("Conditions", "num", 0u);
    if (count > kMaxRuleCount) throw std::length_error("rule count beyond any rule set");
    Reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        Condition rule;
        rule.Load(file, RuleSection(index).c_str());
        Append(rule);
    }
}

// Sections of rules beyond the new count stay in the file: the count says how
// many a load reads.
void ConditionList::Save(const char* profilePath) const {
    const CProfileFile file(profilePath);
    file.Write("Conditions", "num", static_cast<std::uint32_t>(Size()));
    std::uint32_t index = 0;
    for (const Condition& rule : *this) rule.Save(file, RuleSection(index++).c_str());
}
