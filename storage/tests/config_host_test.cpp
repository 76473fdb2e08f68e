// The rule-set entries as the host calls them: through the module's exports only.

#include <cstdio>
#include <string>

#include "plugin/condition_list.h"
#include "plugin/picture_info.h"
#include "plugin/tests/module.h"
#include "storage/tests/temp_folder.h"

namespace {

const char kWorkedExample[] =
    "[Conditions]\r\nnum=2\r\n"
    "[Condition0]\r\n_bEnable=1\r\n_attName=Landscape\r\n_catName=Shape\r\n_type=0\r\n_aw=16\r\n_ah=9\r\n"
    "_bw1=4\r\n_bh1=3\r\n_bw2=4\r\n_bh2=3\r\n_cmbA=3\r\n_cmbB1=1\r\n_cmbB2=1\r\n_hint=0.01\r\n"
    "[Condition1]\r\n_bEnable=0\r\n_attName=Square\r\n_catName=Shape\r\n_type=1\r\n_aw=4\r\n_ah=3\r\n"
    "_bw1=9\r\n_bh1=10\r\n_bw2=10\r\n_bh2=9\r\n_cmbA=2\r\n_cmbB1=1\r\n_cmbB2=1\r\n_hint=0.050000000000000003\r\n";

class RuleSetEntries : public testing::Test {
protected:
    // The attribute names the module gives an image, joined by ",".
    std::string Attributes(const ConditionList* list, int width, int height) {
        PictureInfo picture{};
        picture.state = kPictureSizeValid;
        picture.width = width;
        picture.height = height;
        AttributeResult* result = getAC(&picture, list);
        if (!result) return "(none)";
        std::string names;
        for (int i = 0; i < attNum(result); ++i) names += (i ? "," : "") + std::string(attName(result, i));
        releaseAC(result);
        return names;
    }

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
    EXPECT_EQ(Attributes(list, 1920, 1080), "Landscape");
    EXPECT_EQ(Attributes(list, 1000, 1000), "(none)");  // the square rule is off

    // What the settings dialog does to the host's list: switch the square rule
    // on, then drop it. Each state is saved and loaded back.
    list->SetEnable(1, true);
    saveConfig(list, path.c_str());
    releaseConfig(list);
    list = loadConfig(path.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Attributes(list, 1000, 1000), "Square");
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
    EXPECT_NE(ReadBytes(path).find("[Condition1]\r\n_bEnable=1\r\n_attName=Square\r\n"), std::string::npos);
}

TEST_F(RuleSetEntries, FailuresReachTheHostAsNullOrNothing) {
    const std::string path = folder.File("bad.ini");
    WriteBytes(path, "[Conditions]\r\nnum=1\r\n[Condition0]\r\n_hint=\r\n");
    EXPECT_EQ(loadConfig(path.c_str()), nullptr);

    ConditionList* empty = loadConfig(folder.File("missing.ini").c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Size(), 0u);
    saveConfig(empty, folder.File("missing\\rules.ini").c_str());
    releaseConfig(empty);
    EXPECT_EQ(std::fopen(folder.File("missing\\rules.ini").c_str(), "rb"), nullptr);
}

}  // namespace
