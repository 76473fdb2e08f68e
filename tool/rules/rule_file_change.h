#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "plugin/condition_list.h"

// A change to a rule file. The rules are read as the module reads them and
// changed in memory; Save writes them with the module's own save into a copy
// of the file, loads that copy back, and only when it holds exactly the rules
// meant lets it take the file's place in one step. So the file ends as the
// dialogs' save would have left it, and any failure leaves it as it was.
class RuleFileChange {
public:
    // The rules of an existing file (path in UTF-8). Throws RuleFileError
    // when it cannot be read or does not load.
    explicit RuleFileChange(const std::string& path);
    // An empty rule set that is to become a new file. A file of that name is
    // taken when it is empty, and with replace when it holds a rule set;
    // any other is refused with RuleFileError.
    static RuleFileChange NewFile(const std::string& path, bool replace);

    std::vector<Condition> rules;

    // A position as show numbers the rules, 0 for the first; with afterLast
    // also the position after the last rule. Throws RuleFileError.
    std::size_t Position(const std::string& operand, bool afterLast = false) const;
    // Positions of rules, in increasing order; one given twice is refused.
    std::vector<std::size_t> Positions(const std::vector<std::string>& operands) const;

    // Writes the rules; throws RuleFileError, the file left as it was.
    void Save() const;

private:
    RuleFileChange() = default;

    std::string _path;         // as the user gave it, for messages
    std::string _profilePath;  // as the profile functions take it
    bool _new = false;         // saved from nothing, not into a copy of the file
    // The file as it was read, which it must still hold when the change is
    // saved; nothing where there was no file.
    std::optional<std::string> _bytes;
};

ConditionList ToConditionList(const std::vector<Condition>& rules);
