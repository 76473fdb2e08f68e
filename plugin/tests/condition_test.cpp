/*
 * Checks the values that evaluation is built on: a rule's defaults, the copying and empty state of
 * its strings, and the editing of a rule list. No image is evaluated here; the tests read fields
 * and texts back directly.
 */
#include <gtest/gtest.h>

#include "plugin/condition_list.h"

namespace {

TEST(Condition, Defaults) {
    const Condition c;
    EXPECT_TRUE(c._bEnable);
    EXPECT_STREQ(c._attName.c_str(), "");
    EXPECT_STREQ(c._catName.c_str(), "");
    EXPECT_EQ(c._type, 0);
    EXPECT_EQ(c._aw, 4);
    EXPECT_EQ(c._ah, 3);
    EXPECT_EQ(c._bw1, 4);
    EXPECT_EQ(c._bh1, 3);
    EXPECT_EQ(c._bw2, 4);
    EXPECT_EQ(c._bh2, 3);
    // 2 is kEqual, and the 1 in the next two lines is kLessEqual, so a new rule accepts 4:3 within
    // the tolerance.
    EXPECT_EQ(c._cmbA, 2);
    EXPECT_EQ(c._cmbB1, 1);
    EXPECT_EQ(c._cmbB2, 1);
    EXPECT_EQ(c._hint, 0.01);
}

TEST(Condition, CopiesAreIndependentValues) {
    Condition source;
    source._attName = "Landscape";
    Condition copy = source;
    // Copies share one buffer, so this holds only because assignment swaps in a new buffer instead
    // of writing to the shared one.
    copy._attName = "Portrait";
    EXPECT_STREQ(source._attName, "Landscape");
    source._attName = "Square";
    EXPECT_STREQ(copy._attName, "Portrait");
}

TEST(CString, EmptyIsNeverNull) {
    const CString empty;
    const CString fromNull(nullptr);
    const CString fromEmpty("");
    for (const CString* s : {&empty, &fromNull, &fromEmpty}) {
        ASSERT_NE(s->c_str(), nullptr);
        EXPECT_STREQ(s->c_str(), "");
        EXPECT_TRUE(s->IsEmpty());
    }
    // The explicit length keeps the embedded NUL; measured as a C string, the text would end after
    // one character.
    EXPECT_EQ(CString("a\0b", 3).GetLength(), 3);
}

ConditionList ListOf(std::initializer_list<const char*> names) {
    ConditionList list;
    for (const char* name : names) {
        Condition c;
        c._attName = name;
        list.Append(c);
    }
    return list;
}

TEST(ConditionList, KeepsOrderThroughEditing) {
    ConditionList list = ListOf({"a", "b", "c"});
    list.Erase(1);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_STREQ(list[0]._attName, "a");
    EXPECT_STREQ(list[1]._attName, "c");

    Condition replacement;
    replacement._attName = "z";
    // Any nonzero type means a range rule, and the list stores 7 as given instead of reducing it
    // to 1.
    replacement._type = 7;
    list.Replace(0, replacement);
    list.SetEnable(1, false);
    EXPECT_STREQ(list[0]._attName, "z");
    EXPECT_EQ(list[0]._type, 7);
    EXPECT_FALSE(list[1]._bEnable);
}

}  // namespace
