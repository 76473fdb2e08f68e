// The rule-set entries as the host calls them: through the module's exports only.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin/condition_list.h"
#include "plugin/picture_info.h"
#include "plugin/tests/module.h"
#include "storage/tests/temp_folder.h"

namespace {

// Both rules give every key, so no load default plays a part: rule 0 is on, rule 1 off. The hints
// are in the form a save writes, 17 significant digits, where 0.05 becomes 0.050000000000000003
// and 0.01 stays short.
const char kWorkedExample[] =
    "[Conditions]\r\nnum=2\r\n"
    "[Condition0]\r\n_bEnable=1\r\n_attName=Landscape\r\n_catName=Shape\r\n_type=0\r\n_aw=16\r\n_ah=9\r\n"
    "_bw1=4\r\n_bh1=3\r\n_bw2=4\r\n_bh2=3\r\n_cmbA=3\r\n_cmbB1=1\r\n_cmbB2=1\r\n_hint=0.01\r\n"
    "[Condition1]\r\n_bEnable=0\r\n_attName=Square\r\n_catName=Shape\r\n_type=1\r\n_aw=4\r\n_ah=3\r\n"
    "_bw1=9\r\n_bh1=10\r\n_bw2=10\r\n_bh2=9\r\n_cmbA=2\r\n_cmbB1=1\r\n_cmbB2=1\r\n_hint=0.050000000000000003\r\n";

// Google Test builds a new fixture for each test, so each has its own Module object, entry
// pointers and temporary folder. The pointer types come from the declarations through decltype and
// so follow a changed signature.
class RuleSetEntries : public testing::Test {
protected:
    // The attribute names the module gives an image, joined by ",".
    std::string Attributes(const ConditionList* list, int width, int height) {
        PictureInfo picture{};
        picture.state = kPictureSizeValid;
        picture.width = width;
        picture.height = height;
        AttributeResult* result = getAC(&picture, list);
        // A null result gets a text of its own, so it can't be mistaken for a result that holds no
        // names, which gives "".
        if (!result) return "(none)";
        std::string names;
        for (int i = 0; i < attNum(result); ++i) names += (i ? "," : "") + std::string(attName(result, i));
        // The names were copied into a std::string above, so the returned text doesn't depend on
        // the released result.
        releaseAC(result);
        return names;
    }

    // Members are initialized in the order they are declared, so the module has to stand before
    // the pointers looked up in it.
    Module module;
    decltype(&acLoadConfig) loadConfig = module.Entry<decltype(&acLoadConfig)>("acLoadConfig");
    decltype(&acSaveConfig) saveConfig = module.Entry<decltype(&acSaveConfig)>("acSaveConfig");
    decltype(&acReleaseConfig) releaseConfig = module.Entry<decltype(&acReleaseConfig)>("acReleaseConfig");
    decltype(&acGetAC) getAC = module.Entry<decltype(&acGetAC)>("acGetAC");
    decltype(&acGetAttNum) attNum = module.Entry<decltype(&acGetAttNum)>("acGetAttNum");
    decltype(&acGetAttName) attName = module.Entry<decltype(&acGetAttName)>("acGetAttName");
    decltype(&acReleaseAC) releaseAC = module.Entry<decltype(&acReleaseAC)>("acReleaseAC");
    TempFolder folder;
};

TEST_F(RuleSetEntries, LoadEvaluateChangeSaveReload) {
    const std::string path = folder.File("rules.ini");
    WriteBytes(path, kWorkedExample);

    ConditionList* list = loadConfig(path.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Size(), 2u);
    // 1920 by 1080 is exactly 16:9, the _aw and _ah of rule 0, since 1920 * 9 = 1080 * 16 = 17280.
    EXPECT_EQ(Attributes(list, 1920, 1080), "Landscape");
    EXPECT_EQ(Attributes(list, 1000, 1000), "(none)");  // the square rule is off

    // What the settings dialog does to the host's list: switch the square rule
    // on, then drop it. Each state is saved and loaded back.
    list->SetEnable(1, true);
    saveConfig(list, path.c_str());
    // The list is released before the reload, so the checks that follow see only what the file
    // kept.
    releaseConfig(list);
    list = loadConfig(path.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Attributes(list, 1000, 1000), "Square");
    // 2:1 isn't 16:9 but still gives Landscape, and the rule just switched on adds no second name.
    EXPECT_EQ(Attributes(list, 2000, 1000), "Landscape");

    list->Erase(1);
    saveConfig(list, path.c_str());
    releaseConfig(list);
    list = loadConfig(path.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Size(), 1u);
    EXPECT_EQ(Attributes(list, 1000, 1000), "(none)");
    releaseConfig(list);
    EXPECT_NE(ReadBytes(path).find("num=1\r\n"), std::string::npos);
    // A save writes only the sections of the rules it has, so the erased rule's section stays,
    // with the _bEnable=1 of the save before. With num=1 a load never gets to it.
    EXPECT_NE(ReadBytes(path).find("[Condition1]\r\n_bEnable=1\r\n_attName=Square\r\n"), std::string::npos);
}

TEST_F(RuleSetEntries, FailuresReachTheHostAsNullOrNothing) {
    const std::string path = folder.File("bad.ini");
    WriteBytes(path, "[Conditions]\r\nnum=1\r\n[Condition0]\r\n_hint=\r\n");
    // The other keys are missing and take defaults, but _hint is there with an empty value. That
    // text is no double, so its conversion throws, and the host gets null.
    EXPECT_EQ(loadConfig(path.c_str()), nullptr);

    // A missing file is no failure: "num" takes its default of 0, and the result is an empty list,
    // not null.
    ConditionList* empty = loadConfig(folder.File("missing.ini").c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Size(), 0u);
    releaseConfig(empty);
}

// A save that can't be done leaves every file as it was and no other file
// behind: into a folder that doesn't exist, over a read-only file, over a folder.
TEST_F(RuleSetEntries, SaveThatCannotBeDoneChangesNothing) {
    const std::string rules = folder.File("rules.ini");
    WriteBytes(rules, kWorkedExample);
    ConditionList* list = loadConfig(rules.c_str());
    ASSERT_NE(list, nullptr);
    // With one rule gone, a save that did go through would write num=1, and the read-only file
    // would no longer equal the example.
    list->Erase(0);

    const std::string readOnly = folder.File("read-only.ini");
    WriteBytes(readOnly, kWorkedExample);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string aFolder = folder.File("a folder.ini");
    CreateDirectoryA(aFolder.c_str(), nullptr);

    for (const std::string& target : {folder.File("missing\\rules.ini"), readOnly, aFolder}) {
        saveConfig(list, target.c_str());
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            names.push_back(entry.path().filename().string());
        }
        // The order of a directory iteration is unspecified, so the names are sorted before they
        // are compared. Checking after each target shows which save left a stray file.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a folder.ini", "read-only.ini", "rules.ini"})) << target;
        EXPECT_EQ(ReadBytes(readOnly), kWorkedExample) << target;
        EXPECT_TRUE(std::filesystem::is_empty(aFolder)) << target;
    }
    releaseConfig(list);
    // Windows refuses to delete a file with the read-only attribute, so it is cleared to let the
    // temporary folder be removed.
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
