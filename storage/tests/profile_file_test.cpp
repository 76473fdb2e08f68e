// CProfileFile through files: the system's profile functions on Windows, our
// own back end elsewhere.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "storage/profile_file.h"
#include "storage/tests/temp_folder.h"

namespace {

// Both files must answer alike: one exists without the key, the other is never created. The type
// of the default passed to Read picks the conversion, so int, unsigned, double and text each get a
// turn.
TEST(ProfileFile, MissingValuesGiveTheDefault) {
    TempFolder folder;
    const std::string path = folder.File("values.ini");
    WriteBytes(path, "[S]\r\nother=5\r\n");
    for (const std::string& file : {path, folder.File("missing.ini")}) {
        const CProfileFile profile(file.c_str());
        EXPECT_EQ(profile.Read("S", "key", 1), 1);
        // The key "other" does exist, but under [S]; a lookup that ignored the section would give
        // 5 here.
        EXPECT_EQ(profile.Read("Missing", "other", 1), 1);
        EXPECT_EQ(profile.Read("S", "key", 7u), 7u);
        EXPECT_EQ(profile.Read("S", "key", 0.0), 0.0);
        EXPECT_EQ(profile.Read("S", "key", -0.25), -0.25);
        EXPECT_EQ(profile.Read("S", "key", CString("text")), CString("text"));
    }
}

TEST(ProfileFile, PresentValuesConvertOrFail) {
    TempFolder folder;
    const std::string path = folder.File("values.ini");
    // Bare LF line ends, a lower-case section and blanks around "=" are deliberate: asking for "S"
    // and "INT" must still find " +7 " and give 7.
    WriteBytes(path, "[s]\nint = +7 \nuint=-1\nreal=1.5e-3\nempty=\nbad=1,5\ntext=\"quoted\"\n");
    const CProfileFile profile(path.c_str());
    EXPECT_EQ(profile.Read("S", "INT", 0), 7);
    // A minus sign wraps instead of failing: -1 becomes 2^32 - 1.
    EXPECT_EQ(profile.Read("S", "uint", 0u), 4294967295u);
    EXPECT_EQ(profile.Read("S", "real", 0.0), 0.0015);
    EXPECT_EQ(profile.Read("S", "text", CString()), CString("quoted"));
    // Present but empty is no default.
    EXPECT_EQ(profile.Read("S", "empty", CString("default")), CString());
    // The default stands in for an absent key only, so an empty text throws as a number instead of
    // giving 1.
    EXPECT_THROW(profile.Read("S", "empty", 1), boost::bad_lexical_cast);
    EXPECT_THROW(profile.Read("S", "empty", 1.0), boost::bad_lexical_cast);
    EXPECT_THROW(profile.Read("S", "bad", 1.0), boost::bad_lexical_cast);
    // The same text converts as a double above; as an int it must throw, not be cut to 1.
    EXPECT_THROW(profile.Read("S", "real", 1), boost::bad_lexical_cast);
}

// Every text without a NUL or a line break reads back as it was written.
TEST(ProfileFile, TextsComeBackAsWritten) {
    // A text's position here is its key in the file. The byte checks at the end name keys 2, 14
    // and 17, so add new texts behind those.
    const std::string texts[] = {
        "", "Shape", " lead", "trail ", "  both  ", "\ttab", "tab\t", "\x1a" "eof", "eof\x1a", "\x0b\x0c",
        "\"", "'", "\"\"", "''", "\"a\"", "'a'", "\"a", "a\"", "'a", "a'", "\"a'", "in \" side",
        "\x1c" "x\x1f", ";not a comment", "[not a section]", "a=b", "x ; y",
        // 縦長 and a trailing full-width space, 　 (0x81 0x40); ソ and 表 end in 0x5C
        "\x8f\x63\x92\xb7", "\x8f\x63\x81\x40", "\x83\x5c", "\x95\x5c",
    };
    TempFolder folder;
    const std::string path = folder.File("texts.ini");
    {
        const CProfileFile profile(path.c_str());
        int index = 0;
        for (const std::string& text : texts) profile.Write("Texts", std::to_string(index++).c_str(), text.c_str());
    }
    const CProfileFile profile(path.c_str());
    int index = 0;
    for (const std::string& text : texts) {
        EXPECT_EQ(profile.Read("Texts", std::to_string(index++).c_str(), CString("default")).str(), text)
            << '"' << text << '"';
    }
    const std::string bytes = ReadBytes(path);
    // The line break in front keeps "10=" from matching.
    EXPECT_NE(bytes.find("\r\n0=\r\n"), std::string::npos);  // an empty text leaves the key
    EXPECT_NE(bytes.find("\r\n2=\" lead\"\r\n"), std::string::npos);
    // Reading takes off one pair of quotes, so a text that has its own pair is written with a
    // second; bare, it would come back as a.
    EXPECT_NE(bytes.find("\r\n14=\"\"a\"\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n17=a\"\r\n"), std::string::npos);
}

// Values longer than the platform's 511-byte reads come back whole.
TEST(ProfileFile, LongValuesReadWhole) {
    std::string doubleByte;
    for (int i = 0; i < 300; ++i) doubleByte += "\x88\x9f";  // 亜
    // 511 bytes fill such a read exactly. A cut there falls between characters after "x" (1 + 255
    // * 2), but without it splits the 256th character.
    const std::string texts[] = {std::string(510, 'a'), std::string(511, 'b'), std::string(600, 'c'),
                                 std::string(5000, 'd'), "x" + doubleByte, doubleByte};
    TempFolder folder;
    const std::string path = folder.File("long.ini");
    int index = 0;
    for (const std::string& text : texts) {
        {
            const CProfileFile profile(path.c_str());
            profile.Write("Long", std::to_string(index).c_str(), text.c_str());
        }
        const CProfileFile profile(path.c_str());
        EXPECT_EQ(profile.Read("Long", std::to_string(index++).c_str(), CString()).str(), text) << text.size();
    }
}

TEST(ProfileFile, MissingFolderWritesNothing) {
    TempFolder folder;
    const std::string path = folder.File("missing/values.ini");
    {
        // The block ends the profile's life before the check, so work done on destruction is
        // covered too.
        const CProfileFile profile(path.c_str());
        profile.Write("S", "key", 1);
        profile.Write("S", "text", "value");
    }
    // Looks for the folder, not the file, so creating the parent alone would fail as well.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

}  // namespace
