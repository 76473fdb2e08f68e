/*
 * Drives the exported entries as a host would: build a list, evaluate a picture, read the
 * attributes by index and release the result. The rules use exact ratios, so each expected match
 * follows from the picture's size, its state flags and whether the rule is enabled.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "plugin/condition_list.h"
#include "plugin/picture_info.h"
#include "plugin/quenlow.h"

namespace {

PictureInfo Picture(int width, int height, std::uint8_t state = kPictureSizeValid) {
    PictureInfo p{};
    p.state = state;
    p.width = width;
    p.height = height;
    return p;
}

Condition Rule(const char* name, const char* category, int w, int h, bool enabled = true) {
    Condition c;
    c._attName = name;
    c._catName = category;
    c._aw = w;
    c._ah = h;
    // Without tolerance the default equality test needs identical doubles. 1920/1080 and 16/9 are
    // the same quotient and round to the same double, so they match.
    c._hint = 0.0;
    c._bEnable = enabled;
    return c;
}

TEST(Identification, FixedAnswers) {
    EXPECT_STREQ(acGetVersion(), "1.0.0.1");
    // 19 characters of two bytes each in code page 932, with no NUL among them.
    EXPECT_EQ(std::strlen(acGetSummary()), 38u);
    EXPECT_EQ(std::memcmp(acGetSummary(), "\x89\xe6\x91\x9c", 4), 0);  // 画像
    EXPECT_EQ(acGetRequireOfPIState(), 8);
}

TEST(Evaluation, MatchingRulesInListOrder) {
    auto* list = new ConditionList;
    list->Append(Rule("Wide", "Shape\\Wide", 16, 9));
    list->Append(Rule("Old", "Shape", 4, 3));
    list->Append(Rule("Wide", "", 16, 9));
    // Has the matching ratio but is disabled, so the count below stays at 2 rather than 3.
    list->Append(Rule("Off", "Shape", 16, 9, false));

    const PictureInfo picture = Picture(1920, 1080);
    AttributeResult* result = acGetAC(&picture, list);
    ASSERT_NE(result, nullptr);
    acReleaseConfig(list);  // the result holds its own copies

    ASSERT_EQ(acGetAttNum(result), 2);
    EXPECT_STREQ(acGetAttName(result, 0), "Wide");
    EXPECT_STREQ(acGetCatPath(result, 0), "Shape\\Wide");
    EXPECT_STREQ(acGetAttName(result, 1), "Wide");
    EXPECT_EQ(acGetCatPath(result, 1), nullptr);  // empty category
    // With two attributes, 2 is the first index past the end; the others cover negative values and
    // both extremes of the type.
    for (int index : {2, -1, INT_MAX, INT_MIN}) {
        EXPECT_EQ(acGetAttName(result, index), nullptr) << index;
        EXPECT_EQ(acGetCatPath(result, index), nullptr) << index;
    }
    acReleaseAC(result);
}

TEST(Evaluation, EmptyNameIsAnEmptyTextNotNull) {
    ConditionList list;
    list.Append(Rule("", "Shape", 4, 3));
    const PictureInfo picture = Picture(4, 3);
    AttributeResult* result = acGetAC(&picture, &list);
    ASSERT_NE(result, nullptr);
    // A null name would mean an index out of range, so an empty name has to stay distinguishable
    // from it.
    ASSERT_NE(acGetAttName(result, 0), nullptr);
    EXPECT_STREQ(acGetAttName(result, 0), "");
    acReleaseAC(result);
}

TEST(Evaluation, NullResults) {
    ConditionList matching;
    matching.Append(Rule("Wide", "Shape", 16, 9));
    ConditionList disabled;
    disabled.Append(Rule("Wide", "Shape", 16, 9, false));
    const ConditionList empty;

    const PictureInfo wide = Picture(1920, 1080);
    // 0xF7 sets every bit except 8, so the size counts as unset although 1920 x 1080 would match
    // the rule.
    const PictureInfo noSize = Picture(1920, 1080, 0xF7);
    EXPECT_EQ(acGetAC(&noSize, &matching), nullptr);
    EXPECT_EQ(acGetAC(&wide, &disabled), nullptr);
    EXPECT_EQ(acGetAC(&wide, &empty), nullptr);
    EXPECT_EQ(acGetAC(&noSize, &empty), nullptr);

    const PictureInfo onlyFlag8 = Picture(1920, 1080, 8);
    // Other bits beside 8 must not matter, since the state is masked rather than compared for
    // equality.
    const PictureInfo allFlags = Picture(1920, 1080, 0xFF);
    for (const PictureInfo* p : {&onlyFlag8, &allFlags}) {
        AttributeResult* result = acGetAC(p, &matching);
        EXPECT_NE(result, nullptr);
        acReleaseAC(result);
    }
}

TEST(Release, NullHandlesAreIgnored) {
    // Lets a host release whatever acGetAC returned without testing for the null of a picture that
    // matched nothing.
    acReleaseAC(nullptr);
    acReleaseConfig(nullptr);
}

}  // namespace
