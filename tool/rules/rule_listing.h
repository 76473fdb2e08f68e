#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plugin/condition_list.h"

class TextConverter;

// The rules named by position, as show lists them: a heading line, then a
// line per rule with its position, the enable box, the attribute name, the
// category path and the description, in columns. Texts in UTF-8: names from
// the converter's code page, descriptions from code page 932.
std::string RuleTable(const ConditionList& rules, const std::vector<std::size_t>& positions, TextConverter& names,
                      TextConverter& descriptions);

// Every rule as data: a JSON array with an object per rule, one per line,
// holding its position, the record's fields under their own names, the
// description and the bounds of the test after the tolerance. Numbers that
// are not finite are null.
std::string RulesJson(const ConditionList& rules, TextConverter& names, TextConverter& descriptions);

// What check finds in the rules named, a line each as check prints it.
std::string FindingLines(const ConditionList& rules, const std::vector<std::size_t>& positions,
                         TextConverter& names);

// What a command that changed rules prints: those rules as show lists them,
// then what check finds in them. Names in the given code page.
std::string ChangeReport(const ConditionList& rules, const std::vector<std::size_t>& positions, unsigned codePage);
// The same without what check finds, for rules that are going.
std::string RemovalReport(const ConditionList& rules, const std::vector<std::size_t>& positions, unsigned codePage);
