// Our own back end's file handling: whole replacement, sessions, blank lines,
// names in the code page.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/ini_document.h"
#include "storage/ini_file.h"
#include "storage/tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A write changes its one line; the file is replaced whole, through a link to
// it, with its permissions, and no temporary file stays behind.
TEST(IniFile, WriteReplacesTheFileWhole) {
    TempFolder folder;
    const std::string target = folder.File("target.ini");
    const std::string link = folder.File("link.ini");
    WriteBytes(target, "; kept\n\n[S]\nk = old  \n[T]\nx=1");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, link);

    IniFile::WriteString(link, "s", "K", "new");
    IniFile::WriteString(link, "T", "y", "2");
    IniFile::WriteString(link, "U", "z", "3");

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "; kept\n[S]\nk=new\n[T]\nx=1\r\ny=2\r\n[U]\r\nz=3\r\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

TEST(IniFile, SessionWritesTheFileOnceWhenItCloses) {
    TempFolder folder;
    const std::string path = folder.File("rules.ini");
    WriteBytes(path, "[S]\r\nk=old\r\n");
    IniFile::OpenSession(path);
    IniFile::OpenSession(path);
    IniFile::WriteString(path, "S", "k", "new");
    EXPECT_EQ(IniFile::GetString(path, "S", "k", ""), "new");
    IniFile::CloseSession(path);
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=old\r\n") << "another session is still open";
    IniFile::CloseSession(path);
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=new\r\n");

    // A session that changes nothing leaves the file alone.
    WriteBytes(path, "[S]\nk = new\n");
    IniFile::OpenSession(path);
    IniFile::WriteString(path, "S", "k", "new");
    IniFile::CloseSession(path);
    EXPECT_EQ(ReadBytes(path), "[S]\nk = new\n");
}

// The files the system's functions leave, as measured under wine: a write
// that changes the file drops every line of blanks, wherever it is, and a new
// key follows its section's last line; one that changes nothing leaves them.
TEST(IniFile, BlankLinesGoWhenAWriteChangesTheFile) {
    const struct {
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    } cases[] = {
        {"[S]\r\nk=v\r\n\r\n\r\nk2=w\r\n \t\r\n[T]\r\nt=1\r\n\r\n", "S", "new",
         "[S]\r\nk=v\r\nk2=w\r\nnew=1\r\n[T]\r\nt=1\r\n"},
        {"\r\n\r\n[S]\r\nk=v\r\n\r\n", "T", "k", "[S]\r\nk=v\r\n[T]\r\nk=1\r\n"},
        {"[S]\nk=v\n\n[T]\r\r\n\x1a\r\n", "S", "k", "[S]\nk=1\n[T]\r"},
        {"[S]\r\nk=1\r\n\r\n", "S", "k", "[S]\r\nk=1\r\n\r\n"},
    };
    TempFolder folder;
    const std::string path = folder.File("blank.ini");
    for (const auto& c : cases) {
        WriteBytes(path, c.before);
        IniFile::WriteString(path, c.section, c.key, "1");
        EXPECT_EQ(ReadBytes(path), c.after) << c.before;
    }
}

// A name's letters fold to lower case, but a double-byte character's second
// byte is no letter and no "]": which bytes lead one depends on the code page.
TEST(IniDocument, NamesAreTextsInTheCodePage) {
    const std::string file = "[S\x83]\r\n\x83K=1\r\n\x83k=2\r\n";
    LeadBytes leadBytes;
    leadBytes.set(0x83);
    const IniDocument doubleByte(file, leadBytes);
    EXPECT_EQ(doubleByte.GetString("", "\x83K", "none"), "1");
    EXPECT_EQ(doubleByte.GetString("", "\x83k", "none"), "2");
    EXPECT_EQ(doubleByte.GetString("S\x83", "\x83K", "none"), "none");
    const IniDocument singleByte(file, LeadBytes());
    EXPECT_EQ(singleByte.GetString("s\x83", "\x83k", "none"), "1");
    EXPECT_EQ(singleByte.GetString("", "\x83K", "none"), "none");
}

}  // namespace
