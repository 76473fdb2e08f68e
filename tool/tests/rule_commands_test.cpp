// The commands that change a rule file, run as the program runs them, against
// the module's own save of the same rules after every step (and on Windows
// against the system's profile functions writing the same values): the files
// must be the same, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "plugin/condition_list.h"
#include "plugin/quenlow.h"
#include "storage/profile_text_forms.h"
#include "storage/tests/temp_folder.h"
#include "tool/commands/commands.h"
#include "tool/rules/rule_file.h"

namespace {

// Code page 932 bytes of the texts typed below.
const char kLandscape[] = "\x89\xa1\x92\xb7";                           // 横長
const char kPortraitPhoto[] = "\x8f\x63\x88\xca\x92\x75\x82\xcc\x8e\xca\x90\x5e";  // 縦位置の写真
const char kSquare[] = "\x90\xb3\x95\xfb\x8c\x60";                      // 正方形
const char kWide[] = "\x83\x8f\x83\x43\x83\x68";                        // ワイド
const char kOrientation[] = "\x8c\x60\x8f\xf3\x5c\x8c\xfc\x82\xab";     // 形状\向き
const char kRatio[] = "\x8c\x60\x8f\xf3\x5c\x8f\x63\x89\xa1\x94\xe4";   // 形状\縦横比

// Runs a command as main does; its output is not looked at here.
void RunCommand(const std::vector<std::string>& arguments) {
    static const std::map<std::string, std::function<int(const CommandLine&)>> commands = {
        {"new", RunNew},       {"add", RunAdd},         {"set", RunSet},         {"remove", RunRemove},
        {"enable", RunEnable}, {"disable", RunDisable}, {"move", RunMove},       {"tag", RunTag},
        {"untag", RunTag},     {"explain", RunExplain}, {"check", RunCheck},     {"show", RunShow},
        {"stats", RunStats},
#if defined(_WIN32)
        {"edit", RunEdit},
#endif
    };
    const CommandLine line = ParseCommandLine(arguments);
    testing::internal::CaptureStdout();
    try {
        commands.at(line.command)(line);
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    testing::internal::GetCapturedStdout();
}

Condition Rule(const char* name, const char* category, const char* condition, double hint, bool enabled = true) {
    Condition rule;
    rule._bEnable = enabled;
    rule._attName = name;
    rule._catName = category;
    rule._hint = hint;
    // The fields each condition below stands for, written out by hand.
    const std::string c = condition;
    if (c == "> 1:1") {
        rule._cmbA = kGreater;
        rule._aw = rule._ah = 1;
    } else if (c == "= 1:1") {
        rule._aw = rule._ah = 1;
    } else if (c == ">= 16:9") {
        rule._cmbA = kGreaterEqual;
        rule._aw = 16;
        rule._ah = 9;
    } else if (c == "2:3 <= r <= 3:4") {
        rule._type = 1;
        rule._bw1 = 2;
        rule._bh1 = 3;
        rule._bw2 = 3;
        rule._bh2 = 4;
    }
    return rule;
}

#if defined(_WIN32)
// What the save writes, value by value through the system's profile functions.
void SaveThroughTheSystem(const ConditionList& rules, const std::string& path) {
    const auto write = [&path](const std::string& section, const char* key, const std::string& value) {
        WritePrivateProfileStringA(section.c_str(), key, value.c_str(), path.c_str());
    };
    write("Conditions", "num", FormatProfileValue(static_cast<std::uint32_t>(rules.Size())));
    for (std::uint32_t i = 0; i < rules.Size(); ++i) {
        const Condition& r = rules[i];
        const std::string section = "Condition" + std::to_string(i);
        write(section, "_bEnable", r._bEnable ? "1" : "0");
        write(section, "_attName", QuoteProfileText(r._attName.str()));
        write(section, "_catName", QuoteProfileText(r._catName.str()));
        const std::pair<const char*, std::int32_t> numbers[] = {
            {"_type", r._type}, {"_aw", r._aw},     {"_ah", r._ah},       {"_bw1", r._bw1},
            {"_bh1", r._bh1},   {"_bw2", r._bw2},   {"_bh2", r._bh2},     {"_cmbA", r._cmbA},
            {"_cmbB1", r._cmbB1}, {"_cmbB2", r._cmbB2},
        };
        for (const auto& [key, value] : numbers) write(section, key, FormatProfileValue(value));
        write(section, "_hint", FormatProfileValue(r._hint));
    }
}
#endif

// A file made elsewhere: a comment, a key of ours that the save does not know,
// a rule with an enable value the save writes as 1, and a section with a lead
// byte without its second byte, for which the Windows build leaves the file
// to the system's profile functions.
const char kForeignFile[] =
    "; photo library rules\r\n[Conditions]\r\nnum=1\r\nowner=kept\r\n"
    "[Condition0]\r\n_bEnable=2\r\n_attName=Old\r\n_catName=\r\n_type=0\r\n_aw=5\r\n_ah=4\r\n_bw1=4\r\n_bh1=3\r\n"
    "_bw2=4\r\n_bh2=3\r\n_cmbA=2\r\n_cmbB1=1\r\n_cmbB2=1\r\n_hint=0\r\n"
    "[Notes]\r\ncut=\x81\r\n";

class RuleCommands : public testing::TestWithParam<bool> {
protected:
    // One step: the command, and what it does to the rules in memory.
    void Step(const std::vector<std::string>& arguments, const std::function<void(std::vector<Condition>&)>& change) {
        std::vector<std::string> line = arguments;
        line.insert(line.begin() + 1, _commands);
        RunCommand(line);
        change(_rules);
        ConditionList list;
        for (const Condition& rule : _rules) list.Append(rule);
        acSaveConfig(&list, _saved.c_str());
        EXPECT_EQ(ReadBytes(_commands), ReadBytes(_saved)) << arguments[0];
#if defined(_WIN32)
        SaveThroughTheSystem(list, _system);
        EXPECT_EQ(ReadBytes(_commands), ReadBytes(_system)) << arguments[0];
#endif
    }

    TempFolder _folder;
    std::string _commands = _folder.File("commands.ini");
    std::string _saved = _folder.File("saved.ini");
    std::string _system = _folder.File("system.ini");
    std::vector<Condition> _rules;
};

TEST_P(RuleCommands, BuildTheFileTheSaveWrites) {
    if (GetParam()) {
        for (const std::string& path : {_commands, _saved, _system}) WriteBytes(path, kForeignFile);
        _rules = {Rule("Old", "", "= 1:1", 0)};
        _rules[0]._aw = 5;
        _rules[0]._ah = 4;
    } else {
        Step({"new"}, [](auto&) {});
    }
    Step({"add", "横長", "> 1:1", "--category", "形状\\向き", "--tolerance", "0"},
         [](auto& r) { r.push_back(Rule(kLandscape, kOrientation, "> 1:1", 0)); });
    Step({"add", "縦位置の写真", "2:3 <= r <= 3:4", "--category", "形状\\縦横比", "--off"},
         [](auto& r) { r.push_back(Rule(kPortraitPhoto, kRatio, "2:3 <= r <= 3:4", 0.01, false)); });
    Step({"add", "正方形", "＝ 1：1", "--at", "0"},
         [](auto& r) { r.insert(r.begin(), Rule(kSquare, "", "= 1:1", 0.01)); });
    Step({"set", "1", "--name", "ワイド", "--condition", "≧ 16:9", "--tolerance", "0.05", "--category", ""},
         [](auto& r) {
             r[1]._attName = kWide;
             r[1]._catName = "";
             r[1]._cmbA = kGreaterEqual;
             r[1]._aw = 16;
             r[1]._ah = 9;
             r[1]._hint = 0.05;
         });
    Step({"disable", "0", "2"}, [](auto& r) { r[0]._bEnable = r[2]._bEnable = false; });
    Step({"enable", "2"}, [](auto& r) { r[2]._bEnable = true; });
    Step({"move", "2", "0"}, [](auto& r) { std::rotate(r.begin(), r.begin() + 2, r.begin() + 3); });
    Step({"remove", "1"}, [](auto& r) { r.erase(r.begin() + 1); });
    for (const auto& entry : std::filesystem::directory_iterator(_folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << "a copy was left beside the file";
}

INSTANTIATE_TEST_SUITE_P(FromNewAndFromAFileMadeElsewhere, RuleCommands, testing::Bool());

// Each of these is refused before anything is written: the file keeps its
// bytes and nothing is left beside it.
TEST(RuleCommandErrors, LeaveTheFileAsItWas) {
    TempFolder folder;
    const std::string rules = folder.File("rules.ini");
    WriteBytes(rules, kForeignFile);
    const std::vector<std::vector<std::string>> refused = {
        {"add", rules, "Café", "= 1:1"},
        {"add", "--codepage", "1252", rules, "横長", "= 1:1"},
        {"add", rules, "¥", "= 1:1"},  // a best fit would write a backslash
        {"set", rules, "0", "--category", "形状〜"},
        {"add", rules, "a\\b", "= 1:1"},
        {"add", rules, "", "= 1:1"},
        {"add", rules, "two\nlines", "= 1:1"},  // the second line would be a line of its own in the file
        {"add", rules, " ", "= 1:1"},
        {"set", rules, "0", "--name", "\xE3\x80\x80"},  // an ideographic space
        {"set", rules, "0", "--category", "a\rb"},
        {"add", rules, "a", "2:3 <= r =< 3:4"},
        {"set", rules, "0", "--tolerance", "0,5"},
        {"set", rules, "1", "--name", "a"},
        {"add", rules, "a", "= 1:1", "--at", "2"},
        {"remove", rules, "0", "0"},
        {"enable", rules, "x"},
        {"move", rules, "0", "1"},
        {"new", rules},
        {"add", folder.File("missing.ini"), "a", "= 1:1"},
        {"add", folder.Path().string(), "a", "= 1:1"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        EXPECT_THROW(RunCommand(arguments), std::exception) << arguments[0] << " " << arguments[2];
        EXPECT_EQ(ReadBytes(rules), kForeignFile) << arguments[0] << " " << arguments[2];
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    }
}

// What is typed is what the file holds: brackets, quotes, blanks around a
// name, as operands and as option values.
TEST(RuleCommandTexts, AreStoredAsTyped) {
    TempFolder folder;
    const std::string rules = folder.File("rules.ini");
    RunCommand({"new", rules});
    const std::pair<std::string, std::string> typed[] = {
        {"[a]", "[x]"}, {"[a,b]", "[]"}, {"[]", "a,b"}, {" a ", " x\\y "}, {"\"a\"", "'x'"}, {"a;b=c", "[x,y]"},
    };
    for (const auto& [name, category] : typed) RunCommand({"add", rules, name, "= 1:1", "--category", category});
    RunCommand({"set", rules, "0", "--name", "[b]"});
    const ConditionList loaded(rules.c_str());
    ASSERT_EQ(loaded.Size(), std::size(typed));
    for (std::size_t i = 0; i < loaded.Size(); ++i) {
        EXPECT_EQ(loaded[i]._attName.str(), i == 0 ? "[b]" : typed[i].first) << i;
        EXPECT_EQ(loaded[i]._catName.str(), typed[i].second) << i;
    }
    // Image paths likewise.
    EXPECT_EQ(ParseCommandLine({"tag", "[rules].ini", "[a,b]", "[]", "--", "[c]"}).operands,
              (std::vector<std::string>{"[rules].ini", "[a,b]", "[]", "[c]"}));
}

// Files of other kinds load as no rules at all; every command that takes a
// rule file refuses them, naming the file, and leaves them as they were.
TEST(RuleCommandErrors, RefuseAFileThatHoldsNoRuleSet) {
    const std::pair<const char*, std::string> files[] = {
        {"photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                                  "\xFF\xDB\x00\x43\x00\x08\x06\x06\x07\x06\x05\x08\xFF\xD9",
                                  32)},
        {"config", "[core]\n\trepositoryformatversion = 0\n\tbare = false\n"
                   "[remote \"origin\"]\n\turl = /srv/git/photos.git\n"},
        {"data.bin", [] {
             std::string bytes;
             for (int i = 0; i < 1024; ++i) bytes += static_cast<char>(i * 37 % 256);
             return bytes;
         }()},
        {"empty.ini", ""},
    };
    for (const auto& [name, bytes] : files) {
        TempFolder folder;
        const std::string path = folder.File(name);
        WriteBytes(path, bytes);
        std::vector<std::vector<std::string>> commands = {
            {"tag", path, "4x3"},        {"untag", "--write-xmp", path, "4x3"}, {"explain", path, "4x3"},
            {"check", path},             {"show", path},                        {"stats", path, "4x3"},
            {"add", path, "a", "= 1:1"}, {"set", path, "0", "--name", "a"},     {"remove", path, "0"},
            {"enable", path, "0"},       {"disable", path, "0"},                {"move", path, "0", "0"},
#if defined(_WIN32)
            {"edit", path},
#endif
        };
        // An empty file holds nothing to lose: new takes it (below).
        if (!bytes.empty()) commands.insert(commands.end(), {{"new", path}, {"new", "--force", path}});
        for (const std::vector<std::string>& arguments : commands) {
            const std::string what = name + std::string(": ") + arguments[0];
            try {
                RunCommand(arguments);
                ADD_FAILURE() << what << ": taken for a rule file";
            } catch (const RuleFileError& e) {
                EXPECT_EQ(std::string(e.what()).rfind(path + ": not a rule file", 0), 0) << what << ": " << e.what();
            }
            EXPECT_EQ(ReadBytes(path), bytes) << what;
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << what;
        }
    }
}

TEST(NewCommand, TakesAnEmptyFileAndReplacesOnlyARuleSet) {
    TempFolder folder;
    const std::string rules = folder.File("rules.ini"), saved = folder.File("saved.ini");
    ConditionList none;
    acSaveConfig(&none, saved.c_str());
    for (const bool force : {false, true}) {
        WriteBytes(rules, "");
        RunCommand(force ? std::vector<std::string>{"new", "--force", rules} : std::vector<std::string>{"new", rules});
        EXPECT_EQ(ReadBytes(rules), ReadBytes(saved)) << force;
    }
    // A rule set is replaced only with --force.
    RunCommand({"add", rules, "a", "= 1:1"});
    const std::string oneRule = ReadBytes(rules);
    EXPECT_THROW(RunCommand({"new", rules}), RuleFileError);
    EXPECT_EQ(ReadBytes(rules), oneRule);
    RunCommand({"new", "--force", rules});
    EXPECT_EQ(ReadBytes(rules), ReadBytes(saved));
}

}  // namespace
