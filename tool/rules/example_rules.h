#pragma once

#include <vector>

#include "plugin/condition.h"

class TextEncoder;

// The example rule set (examples/rules.ini): the orientation of an image and
// its usual ratios, texts in the encoder's code page.
std::vector<Condition> ExampleRules(TextEncoder& encoder);
