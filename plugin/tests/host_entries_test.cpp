/*
 * Calls the module's exported entries through pointers looked up by name, with no link to them, so
 * a lost or renamed export fails here. One test checks the identification entries. The other loads
 * a one-rule file, evaluates a picture in two states against the list, and gives the result and
 * the list back through the module's own release entries.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/condition_list.h"
#include "plugin/picture_info.h"
#include "plugin/tests/module.h"

namespace {

TEST(HostEntries, IdentificationThroughExports) {
    Module module;
    ASSERT_TRUE(module.Loaded());
    EXPECT_STREQ(module.Entry<decltype(&acGetVersion)>("acGetVersion")(), "1.0.0.1");
    const char* summary = module.Entry<decltype(&acGetSummary)>("acGetSummary")();
    EXPECT_EQ(std::strlen(summary), 38u);
    EXPECT_EQ(module.Entry<decltype(&acGetRequireOfPIState)>("acGetRequireOfPIState")(), 8);
}

// Evaluation of a rule set through the exported entries. The list is built by
// loading a rule file where the module can, so no core code is linked here.
TEST(HostEntries, EvaluationAndRelease) {
    Module module;
    ASSERT_TRUE(module.Loaded());
    auto getAC = module.Entry<decltype(&acGetAC)>("acGetAC");
    auto attNum = module.Entry<decltype(&acGetAttNum)>("acGetAttNum");
    auto attName = module.Entry<decltype(&acGetAttName)>("acGetAttName");
    auto catPath = module.Entry<decltype(&acGetCatPath)>("acGetCatPath");
    auto releaseAC = module.Entry<decltype(&acReleaseAC)>("acReleaseAC");
    auto releaseConfig = module.Entry<decltype(&acReleaseConfig)>("acReleaseConfig");
    auto loadConfig = module.Entry<decltype(&acLoadConfig)>("acLoadConfig");

    const std::string path = (std::filesystem::temp_directory_path() / "quenlow-host-entries.ini").string();
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // loadConfig opens the file. Binary mode keeps the CR LF pairs as they stand.
    std::ofstream(path, std::ios::binary) << "[Conditions]\r\nnum=1\r\n[Condition0]\r\n_attName=Wide\r\n"
                                             "_catName=Shape\r\n_aw=16\r\n_ah=9\r\n_cmbA=3\r\n_hint=0.01\r\n";
    ConditionList* list = loadConfig(path.c_str());
    std::remove(path.c_str());
    ASSERT_NE(list, nullptr);

    PictureInfo picture{};
    picture.state = static_cast<std::uint8_t>(module.Entry<decltype(&acGetRequireOfPIState)>("acGetRequireOfPIState")());
    // 1920/1080 equals 16/9, so operator code 3 (>=) holds even without the 0.01 tolerance.
    picture.width = 1920;
    picture.height = 1080;
    AttributeResult* result = getAC(&picture, list);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(attNum(result), 1);
    EXPECT_STREQ(attName(result, 0), "Wide");
    EXPECT_STREQ(catPath(result, 0), "Shape");
    // The result holds one attribute, so index 1 is past its end and must give null.
    EXPECT_EQ(attName(result, 1), nullptr);
    releaseAC(result);

    // A state other than the required one must give null, though the size still fits the rule.
    picture.state = 0;
    EXPECT_EQ(getAC(&picture, list), nullptr);
    releaseAC(nullptr);
    releaseConfig(nullptr);
    releaseConfig(list);
}

}  // namespace
