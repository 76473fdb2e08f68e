#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "tool/platform/files.h"
#include "tool/platform/temporary_file.h"

#if defined(_WIN32)
#include <windows.h>

#include <thread>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Japanese, Korean and accented letters: no one ANSI code page holds them all.
        _folder = fs::temp_directory_path() /
                  fs::u8path("files_test-写真-사진-é-" + std::to_string(std::random_device()()));
        fs::create_directories(_folder);
    }
    void TearDown() override { fs::remove_all(_folder); }

    std::size_t Entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(_folder), {})); }

    fs::path _folder;
};

TEST_F(FilesTest, ReplacesWholeFilesLeavingNothingElse) {
    const fs::path file = _folder / fs::u8path("写真-사진.jpg.xmp");
    EXPECT_FALSE(ReadWholeFile(file).bytes);
    ReplaceWholeFile(file, "old", std::nullopt);
    const WholeFile old = ReadWholeFile(file);
    EXPECT_EQ(old.bytes, "old");
    // Bytes as they are: no line ends translated, no end at a zero byte.
    const std::string bytes("line\r\nline\n\0\x1A end", 17);
    ReplaceWholeFile(file, bytes, old.permissions);
    EXPECT_EQ(ReadWholeFile(file).bytes, bytes);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FilesTest, FailuresSayWhatFailed) {
    try {
        ReplaceWholeFile(_folder / "gone" / "photo.jpg.xmp", "text", std::nullopt);
        ADD_FAILURE() << "wrote into a folder that is not there";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot write: ", 0), 0u) << e.what();
    }
    try {
        ReadWholeFile(_folder);
        ADD_FAILURE() << "read a folder";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "is not a regular file");
    }
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(FilesTest, InputFileReadsPartsAndMapsTheWhole) {
    const fs::path file = _folder / fs::u8path("画像-이미지.bin");
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i);
    ReplaceWholeFile(file, bytes, std::nullopt);

    InputFile input;
    ASSERT_FALSE(input.Open(file));
    unsigned char out[64];
    std::error_code error;
    EXPECT_EQ(input.ReadSome(0, sizeof out, out, error), 64);
    EXPECT_EQ(input.ReadSome(90, sizeof out, out, error), 10) << "short only at the end";
    EXPECT_EQ(out[0], 90);
    EXPECT_TRUE(input.ReadExactly(95, 5, out));
    EXPECT_FALSE(input.ReadExactly(96, 5, out));
    std::uint64_t size = 0;
    ASSERT_TRUE(input.Size(size));
    EXPECT_EQ(size, 100u);
    const unsigned char* whole = input.Map(size);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole), 100), bytes);

    InputFile folder;
    error = folder.Open(_folder);
    if (!error) folder.ReadSome(0, sizeof out, out, error);
    EXPECT_EQ(error, std::errc::is_a_directory);
}

#if defined(_WIN32)

// Another program holding the file open without letting others replace it.
HANDLE HoldOpen(const fs::path& file) {
    return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(FilesTest, AFileHeldOpenIsWaitedForOrLeftWhole) {
    const fs::path file = _folder / fs::u8path("使用中-사용.xmp");
    ReplaceWholeFile(file, "old", std::nullopt);

    HANDLE held = HoldOpen(file);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
        ReplaceWholeFile(file, "new", std::nullopt);
        ADD_FAILURE() << "replaced a file held open";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot write: another program holds it open", 0), 0u) << e.what();
    }
    CloseHandle(held);
    EXPECT_EQ(ReadWholeFile(file).bytes, "old");
    EXPECT_EQ(Entries(), 1u) << "the temporary file is gone";

    held = HoldOpen(file);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([held] {
        Sleep(200);
        CloseHandle(held);
    });
    ReplaceWholeFile(file, "new", std::nullopt);
    release.join();
    EXPECT_EQ(ReadWholeFile(file).bytes, "new");
    EXPECT_EQ(Entries(), 1u);
}

#else

TEST_F(FilesTest, ReplacingKeepsThePermissions) {
    const fs::path file = _folder / "photo.jpg.xmp";
    ReplaceWholeFile(file, "old", std::nullopt);
    ::chmod(file.c_str(), 0640);
    ReplaceWholeFile(file, "new", ReadWholeFile(file).permissions);
    struct stat status;
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

#endif

// A temporary file is held while its writer has it open, and only then: the
// cleaner of a later run tells a living writer from a dead one by that alone.
TEST_F(FilesTest, OnlyTemporaryFilesThatNoWriterHoldsAreFoundAndRemoved) {
    const fs::path photo = _folder / fs::u8path("写真-사진.jpg");
    std::optional<TemporaryFile> written(std::in_place, photo);
    const fs::path temporary = written->Path();
    EXPECT_EQ(temporary.filename().u8string().rfind(".写真-사진.jpg.quenlow-", 0), 0u) << temporary;
    EXPECT_TRUE(RemoveLeftTemporaryFiles(_folder, false).empty()) << "held by its writer";
#if defined(_WIN32)
    CloseHandle(written->Handle());
#else
    ::close(written->Descriptor());
#endif
    // The writer is gone as a killed process is: its file stays.
    written.reset();
    ASSERT_TRUE(fs::exists(temporary));
    for (const bool findOnly : {true, false}) {
        const std::vector<LeftTemporaryFile> left = RemoveLeftTemporaryFiles(_folder, findOnly);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].path, temporary);
        EXPECT_FALSE(left[0].error) << left[0].error.message();
        EXPECT_EQ(fs::exists(temporary), findOnly);
    }
    EXPECT_EQ(Entries(), 0u);
}

}  // namespace
