#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ratio_names.h"
#include "rule_band.h"

// What stats found in a set of images, ready for the text, JSON and SVG
// forms. Every text is UTF-8, but the raw names of images.
struct LibraryStats {
    struct Rule {
        std::string name;
        std::string category;
        bool enabled = true;
        RuleBand band;
        std::size_t matches = 0;
    };
    // An image that got more than one attribute of a category.
    struct Overlap {
        std::string image;
        std::string rawImage;  // RawName of the image
        std::vector<std::string> attributes;
    };
    struct Category {
        std::string path;
        std::size_t overlapping = 0;  // images with more than one attribute in it
        std::size_t none = 0;         // images with no attribute in it
        std::vector<Overlap> examples;
    };
    struct CommonRatio {
        RoundedRatio ratio;
        std::size_t count;
    };
    struct HistogramBin {
        double low;  // from low up to but not including high
        double high;
        std::size_t count;
        std::vector<std::size_t> rules;  // enabled rules that some ratio of the bin passes
    };

    std::size_t images = 0;      // read, or given as sizes
    std::size_t videos = 0;      // of them, videos
    std::size_t unreadable = 0;
    std::vector<Rule> rules;     // in rule order
    std::vector<Category> categories;  // of the enabled rules, in order of first use
    std::size_t unmatched = 0;   // images that match no rule
    std::vector<std::string> unmatchedImages;  // the first of them, or all when asked
    std::vector<std::string> unmatchedRaw;     // RawName of each
    std::size_t withoutRatio = 0;  // a width or height of 0: left out of the ratios
    std::vector<CommonRatio> commonRatios;  // most images first
    std::vector<HistogramBin> histogram;
};
