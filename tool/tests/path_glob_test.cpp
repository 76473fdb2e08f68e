/*
 * Checks PathGlob through a table of patterns matched against paths below a walked folder, and a
 * list of patterns its constructor must refuse. A pattern is read once on construction, and
 * Matches then takes the path and whether it is a folder. The rows mostly come in pairs, one that
 * matches beside a near miss, so that a rule that grows too wide or too narrow shows up.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tool/imageinfo/path_glob.h"

namespace {

struct Case {
    const char* pattern;
    const char* below;  // the path below the folder walked
    // Tells what the path names, which its text does not show: thumbs/ matches x/thumbs only when
    // this is true.
    bool folder;
    bool matches;
};

TEST(PathGlob, TableOfPatterns) {
    const Case cases[] = {
        // without a /: the name, at any depth
        {"*.png", "a.png", false, true},
        {"*.png", "2020/a.png", false, true},
        {"*.png", "a.png.xmp", false, false},
        {"*.PNG", "a.png", false, false},
        {"@eaDir", "2020/@eaDir", true, true},
        {"a?c", "abc", false, true},
        {"a?c", "ac", false, false},
        {"?.jpg", "写.jpg", false, true},  // ? is one character, not one byte
        {"*", "anything/at/all", false, true},
        {"IMG_*_edit*", "IMG_0001_edit-2.jpg", false, true},
        {"*a*b*c", "xaxxbxxbxc", false, true},  // * gives back what the rest needs
        {"*a*b*c", "xaxxbxxbx", false, false},
        // sets
        {"[abc].jpg", "b.jpg", false, true},
        {"[abc].jpg", "d.jpg", false, false},
        {"[!abc].jpg", "d.jpg", false, true},
        {"[^abc].jpg", "a.jpg", false, false},
        {"[a-c]x", "bx", false, true},
        {"[a-c]x", "dx", false, false},
        {"[*]", "*", false, true},
        {"[*]", "a", false, false},
        {"[]]", "]", false, true},
        {"[あ-お]", "い", false, true},
        {"[あ-お]", "か", false, false},
        // with a /: the whole path below the folder
        {"2020/raw", "2020/raw", true, true},
        {"2020/raw", "x/2020/raw", true, false},
        {"/thumbs", "thumbs", true, true},
        {"/thumbs", "a/thumbs", true, false},
        {"2020/*.png", "2020/a.png", false, true},
        {"2020/*.png", "2020/raw/a.png", false, false},  // * stays within a name
        {"**/raw", "raw", true, true},
        {"**/raw", "a/b/raw", true, true},
        {"2020/**/a.png", "2020/a.png", false, true},
        {"2020/**/a.png", "2020/x/y/a.png", false, true},
        {"2020/**/a.png", "2021/x/a.png", false, false},
        // a / at the end: folders only
        {"thumbs/", "x/thumbs", true, true},
        {"thumbs/", "x/thumbs", false, false},
        {"a/thumbs/", "a/thumbs", true, true},
        {"a/thumbs/", "b/a/thumbs", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathGlob(c.pattern).Matches(c.below, c.folder), c.matches)
            << c.pattern << " on " << c.below << (c.folder ? " (folder)" : "");
}

// A ] right after [ or [! is a member of the set and does not close it, so [] and a[!] are
// unclosed like [abc, while []] in the table above is a set holding just ].
TEST(PathGlob, PatternsThatDoNotRead) {
    for (const char* pattern : {"", "/", "//", "[abc", "a[!]", "[]"})
        EXPECT_THROW(PathGlob{pattern}, std::invalid_argument) << pattern;
}

}  // namespace
