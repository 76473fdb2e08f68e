// Our own back end's file handling: whole replacement, sessions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    EXPECT_EQ(ReadBytes(target), "; kept\n\n[S]\nk=new\n[T]\nx=1\r\ny=2\r\n[U]\r\nz=3\r\n");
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

}  // namespace
