#pragma once

#include <string>

#include "library_stats.h"

// The stats as one JSON object, for scripts. Ratios are exact doubles; an
// open side of a rule's range is null.
std::string StatsJson(const LibraryStats& stats);
