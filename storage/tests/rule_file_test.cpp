#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plugin/condition_list.h"
#include "plugin/quenlow.h"
#include "storage/rule_file.h"
#include "storage/tests/temp_folder.h"

namespace {

struct ListDeleter {
    void operator()(ConditionList* list) const { acReleaseConfig(list); }
};
using LoadedList = std::unique_ptr<ConditionList, ListDeleter>;

LoadedList Load(const std::string& path) { return LoadedList(acLoadConfig(path.c_str())); }

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(bytes.substr(at, end - at));
    }
    EXPECT_EQ(at, bytes.size()) << "the last line ends in CR LF";
    return lines;
}

void ExpectSameRule(const Condition& a, const Condition& b) {
    EXPECT_EQ(a._bEnable, b._bEnable);
    EXPECT_EQ(a._attName, b._attName);
    EXPECT_EQ(a._catName, b._catName);
    EXPECT_EQ(a._type, b._type);
    EXPECT_EQ(a._aw, b._aw);
    EXPECT_EQ(a._ah, b._ah);
    EXPECT_EQ(a._bw1, b._bw1);
    EXPECT_EQ(a._bh1, b._bh1);
    EXPECT_EQ(a._bw2, b._bw2);
    EXPECT_EQ(a._bh2, b._bh2);
    EXPECT_EQ(a._cmbA, b._cmbA);
    EXPECT_EQ(a._cmbB1, b._cmbB1);
    EXPECT_EQ(a._cmbB2, b._cmbB2);
    EXPECT_EQ(a._hint, b._hint);
}

ConditionList WorkedExample() {
    ConditionList list;
    Condition landscape;
    landscape._attName = "Landscape";
    landscape._catName = "Shape";
    landscape._aw = 16;
    landscape._ah = 9;
    landscape._cmbA = kGreaterEqual;
    list.Append(landscape);
    Condition square;
    square._bEnable = false;
    square._attName = "Square";
    square._catName = "Shape";
    square._type = 1;
    square._bw1 = 9;
    square._bh1 = 10;
    square._bw2 = 10;
    square._bh2 = 9;
    square._hint = 0.05;
    list.Append(square);
    return list;
}

const std::vector<std::string> kWorkedExampleLines = {
    "[Conditions]", "num=2",
    "[Condition0]", "_bEnable=1", "_attName=Landscape", "_catName=Shape", "_type=0", "_aw=16", "_ah=9",
    "_bw1=4", "_bh1=3", "_bw2=4", "_bh2=3", "_cmbA=3", "_cmbB1=1", "_cmbB2=1", "_hint=0.01",
    "[Condition1]", "_bEnable=0", "_attName=Square", "_catName=Shape", "_type=1", "_aw=4", "_ah=3",
    "_bw1=9", "_bh1=10", "_bw2=10", "_bh2=9", "_cmbA=2", "_cmbB1=1", "_cmbB2=1", "_hint=0.050000000000000003",
};

TEST(RuleFile, WorkedExample) {
    TempFolder folder;
    const std::string path = folder.File("rules.ini");
    ConditionList list = WorkedExample();
    acSaveConfig(&list, path.c_str());
    EXPECT_EQ(Lines(ReadBytes(path)), kWorkedExampleLines);

    LoadedList loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Size(), 2u);
    ExpectSameRule((*loaded)[0], list[0]);
    ExpectSameRule((*loaded)[1], list[1]);

    // Deleting the second rule rewrites the count and the first section in
    // place; the stale section stays and is no longer read.
    loaded->Erase(1);
    acSaveConfig(loaded.get(), path.c_str());
    std::vector<std::string> expected = kWorkedExampleLines;
    expected[1] = "num=1";
    EXPECT_EQ(Lines(ReadBytes(path)), expected);
    LoadedList reloaded = Load(path);
    ASSERT_NE(reloaded, nullptr);
    ASSERT_EQ(reloaded->Size(), 1u);
    ExpectSameRule((*reloaded)[0], list[0]);
}

TEST(RuleFile, LoadEdgeCases) {
    const std::string rule0 = "[Condition0]\r\n_attName=A\r\n_aw=16\r\n";
    const struct {
        const char* name;
        std::string file;
        int rules;  // -1: the load fails
    } cases[] = {
        {"no num", "[Other]\r\nnum=3\r\n", 0},
        {"zero", "[Conditions]\r\nnum=0\r\n", 0},
        {"plus sign", "[Conditions]\r\nnum=+2\r\n" + rule0, 2},
        {"fewer sections than num", "[Conditions]\r\nnum=3\r\n" + rule0, 3},
        {"more sections than num", "[Conditions]\r\nnum=1\r\n" + rule0 + "[Condition1]\r\n[Condition2]\r\n", 1},
        {"minus one", "[Conditions]\r\nnum=-1\r\n", -1},
        {"largest unsigned", "[Conditions]\r\nnum=4294967295\r\n", -1},
        {"beyond any rule set", "[Conditions]\r\nnum=" + std::to_string(kMaxRuleCount + 1) + "\r\n", -1},
        {"empty num", "[Conditions]\r\nnum=\r\n", -1},
        {"real num", "[Conditions]\r\nnum=2.0\r\n", -1},
        {"empty hint in the last rule", "[Conditions]\r\nnum=2\r\n" + rule0 + "[Condition1]\r\n_hint=\r\n", -1},
        {"bad integer", "[Conditions]\r\nnum=1\r\n[Condition0]\r\n_type=1a\r\n", -1},
    };
    TempFolder folder;
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = folder.File(std::to_string(index++) + ".ini");
        WriteBytes(path, c.file);
        LoadedList list = Load(path);
        if (c.rules < 0) {
            EXPECT_EQ(list, nullptr) << c.name;
        } else {
            ASSERT_NE(list, nullptr) << c.name;
            EXPECT_EQ(list->Size(), static_cast<std::size_t>(c.rules)) << c.name;
        }
    }
    LoadedList missing = Load(folder.File("missing.ini"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Size(), 0u);
}

// Missing keys take the load's defaults, not those of a new rule.
TEST(RuleFile, MissingKeysTakeTheLoadDefaults) {
    TempFolder folder;
    const std::string path = folder.File("rules.ini");
    WriteBytes(path, "[Conditions]\r\nnum=2\r\n[Condition0]\r\n_catName=Shape\r\n");
    LoadedList list = Load(path);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 2u);
    Condition expected;
    expected._aw = expected._ah = expected._bw1 = expected._bh1 = expected._bw2 = expected._bh2 = 0;
    expected._cmbA = expected._cmbB1 = expected._cmbB2 = 0;
    expected._hint = 0.0;
    ExpectSameRule((*list)[1], expected);
    expected._catName = "Shape";
    ExpectSameRule((*list)[0], expected);
}

TEST(RuleFile, EnableFlagSavedAsZeroOrOne) {
    TempFolder folder;
    const std::string path = folder.File("rules.ini");
    WriteBytes(path, "[Conditions]\r\nnum=2\r\n[Condition0]\r\n_bEnable=2\r\n[Condition1]\r\n_bEnable=-1\r\n");
    LoadedList list = Load(path);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE((*list)[0]._bEnable);
    acSaveConfig(list.get(), path.c_str());
    const std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find("[Condition0]\r\n_bEnable=1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[Condition1]\r\n_bEnable=1\r\n"), std::string::npos);
}

TEST(RuleFile, TextsWithBlanksAndQuotesSurviveASave) {
    TempFolder folder;
    const std::string path = folder.File("rules.ini");
    ConditionList list;
    Condition rule;
    rule._attName = " Wide ";
    rule._catName = "'Shape'";
    list.Append(rule);
    acSaveConfig(&list, path.c_str());
    LoadedList loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    ExpectSameRule((*loaded)[0], rule);
}

TEST(RuleFile, SaveIntoMissingFolderReportsNothing) {
    TempFolder folder;
    ConditionList list = WorkedExample();
    acSaveConfig(&list, folder.File("missing/rules.ini").c_str());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

}  // namespace
