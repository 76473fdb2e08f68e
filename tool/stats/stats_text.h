#pragma once

#include <string>

#include "library_stats.h"

// The stats as a report for a terminal, no line wider than 80 columns (file
// names too long for a line are cut).
std::string StatsText(const LibraryStats& stats);

// How many images there were: "12 images", or with videos among them
// "12 images, 2 videos".
std::string ImagesText(const LibraryStats& stats);
