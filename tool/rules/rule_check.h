#pragma once

#include <string>
#include <vector>

#include "plugin/condition.h"

// What is wrong with one rule, its texts in UTF-8 (WithUtf8Texts): the reason
// it can never match an image (one of positive width and height), or that it
// matches every image, and codes or texts that make it not do what it shows.
// Empty when nothing is wrong. Disabled rules are checked like others.
std::vector<std::string> CheckRule(const Condition& rule);
