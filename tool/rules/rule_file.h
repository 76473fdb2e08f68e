#pragma once

#include <stdexcept>
#include <string>

#include "plugin/condition_list.h"

class TextConverter;

// A rule file that did not load; what() says why, for the user.
class RuleFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RuleFile {
    std::string profilePath;  // as the profile functions take it
    ConditionList rules;
};

// Loads the rules of the profile file named by a UTF-8 path. The module reads
// a missing file, an empty one, an image or another program's settings as a
// rule set without rules; the tool refuses any file that does not hold a rule
// set (HoldsRuleSet), since a mistyped name would otherwise give no
// attributes without a word, and a command that changes rules would write
// into someone else's file.
RuleFile LoadRuleFile(const std::string& path);

// Throws RuleFileError ("PATH: is not a regular file") when the UTF-8 path
// names a file that is neither a regular file nor a folder: a FIFO, whose
// open waits for a writer, or a device. Every command asks before it opens
// a rule file.
void RefuseOtherKinds(const std::string& path);

// Whether a profile file holds a rule set: the module's reader finds the rule
// count "num" in section "Conditions", which its save always writes first.
bool HoldsRuleSet(const std::string& profilePath);

// A copy of the rules (or of one rule) whose attribute names and category paths
// are UTF-8, for output; the tests of the rules are unchanged.
ConditionList WithUtf8Texts(const ConditionList& rules, TextConverter& converter);
Condition WithUtf8Texts(Condition rule, TextConverter& converter);
