#pragma once

#include <string>

#include "library_stats.h"

// The ratio histogram as an SVG picture on a logarithmic axis, with a lane
// below it for each enabled rule showing the ratios its test passes (after
// the tolerance), labelled with the rule's attribute name.
std::string StatsSvg(const LibraryStats& stats);
