// Our own profile back end against the system's profile functions: both read
// the same files and must answer alike; both write from the same calls and
// must leave the same bytes. Texts are in the system's ANSI code page, the
// one this runs under. QUENLOW_DIFFERENTIAL_SIZE=N makes the generated files
// and write sequences N each, for a long run or a short one.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "plugin/condition_list.h"
#include "storage/ini_file.h"
#include "storage/profile_file.h"
#include "storage/profile_text_forms.h"
#include "storage/system_code_page.h"
#include "storage/tests/temp_folder.h"

namespace {

std::string PlatformRead(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& defaultText) {
    std::vector<char> buffer(1 << 16);
    GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultText.c_str(), buffer.data(),
                             static_cast<DWORD>(buffer.size()), path.c_str());
    return buffer.data();
}

std::string OwnRead(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& defaultText) {
    return IniFile::GetString(path, section.c_str(), key.c_str(), defaultText.c_str());
}

std::string Shown(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return '"' + shown + '"';
}

int GeneratedCount(int usual) {
    const char* size = std::getenv("QUENLOW_DIFFERENTIAL_SIZE");
    return size ? std::atoi(size) : usual;
}

template <std::size_t size>
std::string WithNuls(const char (&bytes)[size]) {
    return std::string(bytes, size - 1);
}

// Of the texts, those that are texts in the system's code page.
std::vector<std::string> InCodePage(std::vector<std::string> texts) {
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const std::string& t) { return !SystemReadsAsBytes(t); }),
                texts.end());
    return texts;
}

// Names the files are made of and asked for. In code page 932 0x83 0x41 and
// 0x83 0x61 are two kana whose second bytes are "A" and "a", 0x83 0x5D ends
// in "]", 0x82 0x60 and 0x82 0x81 are full-width "A" and "a", 0xB1 is a
// single-byte kana; in 936 0xB1 too leads a double-byte character; in 1252
// all are single-byte characters, 0xC4 and 0xE4 are "Ä" and "ä", 0xA0 is a
// no-break space.
const std::vector<std::string> kSections = InCodePage({
    "Conditions", "Condition0", "condition0", "S", "T", "", "[S]", "a b", "\x83\x5d", "X\x83\x5d", "\x83\x41",
    "\x83\x61",   "\x82\x60",   "\xb1\x5d",   "\xb1\x41",   "\xb1\x61",   "\x95\x5c",
});
const std::vector<std::string> kKeys = InCodePage({
    "num", "NUM", "_hint", "k", "K", "k2", ";c", "[T", "[S", "a b", "\x83\x41", "\x83\x61", "\x82\x60", "\x82\x81",
    "noeq", "\x95\x5c", "\xc4", "\xe4",
});
const std::vector<std::string> kValues = InCodePage({
    "", "1", "+7", "v", "x y", "\"q\"", "'q'", "\"q", "q'", "\"", "'", "''", "\x83\x41", "\x95\x5c",
    "\x81\x40v\x81\x40", "\x1c", "a=b", "[x]", ";v", "\xa0v\xa0", std::string(600, 'L'),
});
const std::vector<std::string> kBlanks = {"", "", "", " ", "\t", "\x1a", " \t ", "\x0b\x0c"};
const std::vector<std::string> kLineEnds = {"\r\n", "\r\n", "\n", "\r", "\r\r\n", "\n\n", "\r\n \r\n"};

// Files by hand, for what a generator rarely hits.
const std::vector<std::string> kHandMadeFiles = {
    "",
    "[S]\r\nk=v",
    "[S]",
    "k=before any section\r\n[S]\r\nk=v\r\n",
    "[S]\rk=cr\r[T]\rk=t",
    "[S]\nk=lf\n\n\n[T]\nk=t\n",
    "  [ S ]  junk\r\n  k  =  v  \r\n",
    "[S]\r\nk=first\r\nK=second\r\n[s]\r\nk2=in the second S\r\nk=third\r\n",
    "[S]\r\n;c=comment\r\nnoeq\r\n[T\r\nk2=under S\r\n[S\x83\x5d\r\nk=after a bad header\r\n",
    "[S]x]\r\nk=1\r\n[[S]]\r\nk=2\r\n[]\r\nk=3\r\n[\r\nk=4\r\n[S]]\r\nk=5\r\n",
    "[\x83\x5d]\r\n\x83\x41=kana\r\n\x82\x60=full-width\r\n[X\x83\x5d\r\nk=x\r\n",
    "[S]\r\nk=\"q\"\r\nk2='q'\r\n_hint=\"\r\nnum=\"\"\r\na b = x y \r\n",
    "[S]\r\nk=\t\x1a v \x0b\x0c\x1a\r\nk2=\x1c" "v\x1f\r\nnum=\x81\x40v\x81\x40\r\n",
    WithNuls("[S]\r\nk=a\0b\r\nk\0x=nul in the name\r\n"),
    "[S]\r\nk=" + std::string(600, 'L') + "\r\nk2=" + std::string(300, 'x') + std::string(300, ' ') + "\r\n",
    "\x1a\r\n[S]\r\n\x1a\r\nk=after eof marks\r\n\x1a",
    "[S]\r\nk=\xfd\xfe\xff\x80\xa0\r\n[T\x81]\r\nk=t\r\n",
};

template <typename T>
const T& Pick(std::mt19937& random, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

std::string Padded(std::mt19937& random, const std::string& text) {
    return Pick(random, kBlanks) + text + Pick(random, kBlanks);
}

// One to three lines of blanks.
std::string BlankLines(std::mt19937& random) {
    std::string lines;
    for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n) {
        lines += Pick(random, kBlanks) + Pick(random, kLineEnds);
    }
    return lines;
}

std::string GeneratedFile(std::mt19937& random) {
    std::string file;
    const int lines = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < lines; ++i) {
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
            case 0:
            case 1:
                file += Padded(random, "[" + Padded(random, Pick(random, kSections)) + "]");
                break;
            case 2:
                file += "[" + Pick(random, kSections);
                break;
            case 3:
                file += Padded(random, Pick(random, kKeys));
                break;
            case 4:
                file += BlankLines(random) + Pick(random, kBlanks);
                break;
            default:
                file += Padded(random, Pick(random, kKeys)) + "=" + Padded(random, Pick(random, kValues));
        }
        if (i + 1 < lines || random() % 4) file += Pick(random, kLineEnds);
    }
    return file;
}

// A file as the platform writes one, but for the lines of blanks that editing
// by hand leaves: inside sections, at their ends, several in a row.
std::string TidyFile(std::mt19937& random) {
    std::string file;
    const int lines = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < lines; ++i) {
        switch (std::uniform_int_distribution<int>(0, 4)(random)) {
            case 0:
                file += "[" + Pick(random, kSections) + "]\r\n";
                break;
            case 1:
                file += BlankLines(random);
                break;
            default:
                file += Pick(random, kKeys) + "=" + Pick(random, kValues) + "\r\n";
        }
    }
    return file;
}

struct Write {
    std::string section, key, value;
};

// Names and values with blanks in front only, unless `blanksBehind`: see
// ExplainedDifferences for those behind.
std::vector<Write> GeneratedWrites(std::mt19937& random, bool blanksBehind) {
    const auto withBlanks = [&](const std::string& text) {
        return blanksBehind ? Padded(random, text) : Pick(random, kBlanks) + text;
    };
    std::vector<Write> writes(std::uniform_int_distribution<std::size_t>(1, 12)(random));
    for (Write& write : writes) {
        write.section = random() % 4 ? Pick(random, kSections) : withBlanks(Pick(random, kSections));
        write.key = random() % 4 ? Pick(random, kKeys) : withBlanks(Pick(random, kKeys));
        write.value = withBlanks(Pick(random, kValues));
    }
    return writes;
}

// A section header whose name is blank: see ExplainedDifferences.
bool HasUnnamedSection(const std::string& file) {
    std::size_t at = 0;
    while (at < file.size()) {
        std::size_t end = file.find_first_of("\r\n", at);
        if (end == std::string::npos) end = file.size();
        const std::string line = file.substr(at, end - at);
        const std::size_t open = line.find_first_not_of(" \t\x0b\x0c\x1a");
        const std::size_t close = line.rfind(']');
        if (open != std::string::npos && line[open] == '[' && close != std::string::npos && close > open &&
            line.find_first_not_of(" \t\x0b\x0c\x1a", open + 1) == close) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

// Every section and key of the vocabulary, every other pair with blanks
// around them: the blanks go before the names are looked up, so each pair is
// asked once and each name both ways. Our reads share one reading of the
// file, as those of a CProfileFile do.
void ExpectSameReads(const std::string& platformFile, const std::string& ownFile, const std::string& what) {
    IniFile::OpenSession(ownFile);
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        for (std::size_t j = 0; j < kKeys.size(); ++j) {
            const bool padded = (i + j) % 2 != 0;
            const std::string s = padded ? " " + kSections[i] + "\t" : kSections[i];
            const std::string k = padded ? "\t" + kKeys[j] + " " : kKeys[j];
            const std::string platform = PlatformRead(platformFile, s, k, "default");
            EXPECT_EQ(OwnRead(ownFile, s, k, "default"), platform) << what << ": [" << Shown(s) << "] " << Shown(k);
            if (platformFile != ownFile) {
                EXPECT_EQ(PlatformRead(ownFile, s, k, "default"), platform)
                    << what << ", our file read by the platform: [" << Shown(s) << "] " << Shown(k);
            }
        }
    }
    IniFile::CloseSession(ownFile);
}

void PlatformWrites(const std::string& path, const std::vector<Write>& writes) {
    for (const Write& w : writes) {
        WritePrivateProfileStringA(w.section.c_str(), w.key.c_str(), w.value.c_str(), path.c_str());
    }
}

void OwnWrites(const std::string& path, const std::vector<Write>& writes) {
    for (const Write& w : writes) IniFile::WriteString(path, w.section.c_str(), w.key.c_str(), w.value.c_str());
}

// As a CProfileFile writes: the file read once, replaced once.
void SessionWrites(const std::string& path, const std::vector<Write>& writes) {
    IniFile::OpenSession(path);
    OwnWrites(path, writes);
    IniFile::CloseSession(path);
}

// A key line like "[S=[x]" reads back as a section header: the platform reads
// the file back before each write, a session doesn't. CProfileFile writes no
// such keys.
bool ReadsBackAsHeader(const Write& w) { return w.key.find_first_not_of(" \t\x0b\x0c\x1a") == w.key.find('['); }

bool LinesReadBackAsWritten(const std::vector<Write>& writes) {
    return std::none_of(writes.begin(), writes.end(), ReadsBackAsHeader);
}

// The platform as run here rewrites the whole file from what it read on every
// write that changes it: lines trimmed, blanks around "=" and lines of blanks
// dropped, every line ended by CR LF. Its writes are meant to leave the lines
// they don't touch as they were, and ours do, but for the lines of blanks,
// which we drop as it does. So where the bytes differ, both files are given
// one more write by the platform, and then they must be the same.
void RewriteByPlatform(const std::string& path) {
    WritePrivateProfileStringA("rewritten", "by the platform", "1", path.c_str());
}

// The writes of a rule-set save as they were made before saves had their own
// back end: one platform call per value.
void PlatformSave(const ConditionList& list, const std::string& path) {
    const auto put = [&](const std::string& section, const char* key, const std::string& text) {
        WritePrivateProfileStringA(section.c_str(), key, text.c_str(), path.c_str());
    };
    put("Conditions", "num", FormatProfileValue(static_cast<std::uint32_t>(list.Size())));
    for (std::uint32_t i = 0; i < list.Size(); ++i) {
        const Condition& rule = list[i];
        const std::string section = "Condition" + FormatProfileValue(i);
        put(section, "_bEnable", FormatProfileValue(rule._bEnable ? 1 : 0));
        put(section, "_attName", QuoteProfileText(rule._attName.str()));
        put(section, "_catName", QuoteProfileText(rule._catName.str()));
        put(section, "_type", FormatProfileValue(rule._type));
        put(section, "_aw", FormatProfileValue(rule._aw));
        put(section, "_ah", FormatProfileValue(rule._ah));
        put(section, "_bw1", FormatProfileValue(rule._bw1));
        put(section, "_bh1", FormatProfileValue(rule._bh1));
        put(section, "_bw2", FormatProfileValue(rule._bw2));
        put(section, "_bh2", FormatProfileValue(rule._bh2));
        put(section, "_cmbA", FormatProfileValue(rule._cmbA));
        put(section, "_cmbB1", FormatProfileValue(rule._cmbB1));
        put(section, "_cmbB2", FormatProfileValue(rule._cmbB2));
        put(section, "_hint", FormatProfileValue(rule._hint));
    }
}

// Two files of a comparison: one the platform writes, one our back end writes.
struct FilePair {
    std::string platform;
    std::string own;
};

using Writer = std::function<void(const std::string& path)>;

// What a comparison of writes is about, for its failures.
std::string Described(const std::string& bytes, const std::vector<Write>& writes, const FilePair& files) {
    std::string what = Shown(bytes) + " after";
    for (const Write& w : writes) what += " [" + Shown(w.section) + "] " + Shown(w.key) + "=" + Shown(w.value);
    return what + "\n platform file " + Shown(ReadBytes(files.platform)) + "\n our file " + Shown(ReadBytes(files.own));
}

class ProfileDifferential : public testing::Test {
protected:
    // A new name for every file: the platform keeps recently read files in memory.
    std::string NewFile() { return folder.File(std::to_string(files++) + ".ini"); }

    // The set-up of every comparison of writes: two new files that hold the
    // same bytes (with none, they don't exist), written to by the platform and
    // by our back end.
    FilePair WrittenBoth(const std::optional<std::string>& bytes, const Writer& platformWrites,
                         const Writer& ownWrites) {
        FilePair pair{NewFile(), NewFile()};
        if (bytes) {
            WriteBytes(pair.platform, *bytes);
            WriteBytes(pair.own, *bytes);
        }
        platformWrites(pair.platform);
        ownWrites(pair.own);
        return pair;
    }

    // The hand-made and generated files that the system reads as bytes: it
    // decodes the others, and CProfileFile leaves those to it (see
    // ExplainedDifferences).
    std::vector<std::string> Files() {
        std::vector<std::string> all = kHandMadeFiles;
        std::mt19937 random(7);
        for (int i = GeneratedCount(80); i > 0; --i) all.push_back(GeneratedFile(random));
        return InCodePage(all);
    }

    TempFolder folder;
    int files = 0;
};

TEST_F(ProfileDifferential, FilesReadAlike) {
    for (const std::string& bytes : Files()) {
        const std::string path = NewFile();
        WriteBytes(path, bytes);
        ExpectSameReads(path, path, Shown(bytes));
    }
}

TEST_F(ProfileDifferential, DefaultsAlike) {
    const std::string existing = NewFile();
    WriteBytes(existing, "[S]\r\nk=v\r\n");
    const std::string missing = NewFile();
    for (const char* defaultText :
         {"", "d", "d  ", " ", "  ", "\t", "d\t", "\"d\"", "'d'", "\"d\"  ", "\"", "\"d", " d "}) {
        for (const std::string& path : {existing, missing}) {
            EXPECT_EQ(OwnRead(path, "S", "missing", defaultText), PlatformRead(path, "S", "missing", defaultText))
                << Shown(defaultText);
        }
    }
}

TEST_F(ProfileDifferential, NewFilesFromTheSameWritesAreIdentical) {
    std::mt19937 random(11);
    for (int i = GeneratedCount(150); i > 0; --i) {
        const std::vector<Write> writes = GeneratedWrites(random, false);
        const FilePair files = WrittenBoth(
            std::nullopt, [&](const std::string& path) { PlatformWrites(path, writes); },
            [&](const std::string& path) { OwnWrites(path, writes); });
        const std::string expected = ReadBytes(files.platform);
        EXPECT_EQ(Shown(ReadBytes(files.own)), Shown(expected));
        if (LinesReadBackAsWritten(writes)) {
            const std::string sessionFile = NewFile();
            SessionWrites(sessionFile, writes);
            EXPECT_EQ(Shown(ReadBytes(sessionFile)), Shown(expected));
        }
    }
}

// A rule set saved over files as users and older saves leave them: stale rule
// sections, keys and sections of others, comments, quoted texts, names in
// other letter case, double-byte texts, lines of blanks. The bytes are the
// platform's own.
TEST_F(ProfileDifferential, RuleSetSavedOverAnOldFileGetsThePlatformsBytes) {
    ConditionList rules;
    Condition landscape;
    landscape._attName = " Landscape";  // quoted: a leading blank
    landscape._catName = "Shape\\\x95\x5c\x8e\xa6";  // in 932, a double-byte character ending in a backslash
    landscape._aw = 16;
    landscape._ah = 9;
    landscape._cmbA = 3;
    landscape._hint = 0.05;
    rules.Append(landscape);
    Condition square;
    square._bEnable = false;
    square._attName = "\"Square\"";
    square._type = 1;
    rules.Append(square);

    const std::string oldFiles[] = {
        "",
        "; written by hand\r\n[Conditions]\r\nnum=5\r\nowner=someone\r\n[Condition0]\r\n_bEnable=2\r\n"
        "_attName=\" Landscape\"\r\n_aw=4\r\nnote=unknown key\r\n[Other]\r\nk=v\r\n[Condition1]\r\n"
        "_hint=0.5\r\n[Condition4]\r\n_attName=stale\r\n",
        "[condition1]\r\n_TYPE=7\r\n;_hint=commented out\r\n[CONDITIONS]\r\nNum=0\r\n[Condition3]\r\n_aw=1\r\n",
        "\r\n[Conditions]\r\nnum=1\r\n\r\n[Condition0]\r\n_bEnable=1\r\n\r\n\r\n_attName=x\r\n \r\n\t\r\n"
        "[Other]\r\n\r\nk=v\r\n\r\n[Condition1]\r\n_aw=2\r\n\r\n\r\n",
    };
    for (const std::string& old : oldFiles) {
        const FilePair files = WrittenBoth(
            old, [&](const std::string& path) { PlatformSave(rules, path); },
            [&](const std::string& path) { rules.Save(path.c_str()); });
        EXPECT_EQ(Shown(ReadBytes(files.own)), Shown(ReadBytes(files.platform))) << Shown(old);
    }
}

// Files as the platform writes them, with lines of blanks here and there:
// written to as a CProfileFile does it, the same bytes as the platform's.
TEST_F(ProfileDifferential, TidyFilesGetThePlatformsBytesFromTheSameWrites) {
    std::mt19937 random(19);
    for (int i = GeneratedCount(80); i > 0; --i) {
        const std::string bytes = TidyFile(random);
        std::vector<Write> writes = GeneratedWrites(random, false);
        writes.erase(std::remove_if(writes.begin(), writes.end(), ReadsBackAsHeader), writes.end());
        if (HasUnnamedSection(bytes)) continue;
        const FilePair files = WrittenBoth(
            bytes, [&](const std::string& path) { PlatformWrites(path, writes); },
            [&](const std::string& path) { SessionWrites(path, writes); });
        EXPECT_EQ(Shown(ReadBytes(files.own)), Shown(ReadBytes(files.platform))) << Described(bytes, writes, files);
    }
}

// Every file, written to as a CProfileFile does it: the same bytes as the
// platform's, at once or after one more write of the platform's.
TEST_F(ProfileDifferential, ExistingFilesGetTheSameBytesFromTheSameWrites) {
    std::mt19937 random(17);
    int same = 0;
    int sameAfterRewrite = 0;
    for (const std::string& bytes : Files()) {
        std::vector<Write> writes = GeneratedWrites(random, false);
        writes.erase(std::remove_if(writes.begin(), writes.end(), ReadsBackAsHeader), writes.end());
        if (HasUnnamedSection(bytes)) continue;
        const FilePair files = WrittenBoth(
            bytes, [&](const std::string& path) { PlatformWrites(path, writes); },
            [&](const std::string& path) { SessionWrites(path, writes); });
        if (ReadBytes(files.own) == ReadBytes(files.platform)) {
            ++same;
            continue;
        }
        const std::string what = Described(bytes, writes, files);
        RewriteByPlatform(files.platform);
        RewriteByPlatform(files.own);
        EXPECT_EQ(Shown(ReadBytes(files.own)), Shown(ReadBytes(files.platform))) << what;
        ++sameAfterRewrite;
    }
    std::cout << "existing files: " << same << " the same, " << sameAfterRewrite
              << " the same after the platform's rewrite\n";
}

TEST_F(ProfileDifferential, ExistingFilesReadAlikeAfterTheSameWrites) {
    std::mt19937 random(13);
    for (const std::string& bytes : Files()) {
        const std::vector<Write> writes = GeneratedWrites(random, true);
        if (HasUnnamedSection(bytes)) continue;
        const FilePair files = WrittenBoth(
            bytes, [&](const std::string& path) { PlatformWrites(path, writes); },
            [&](const std::string& path) { OwnWrites(path, writes); });
        ExpectSameReads(files.platform, files.own, Described(bytes, writes, files));
    }
}

// A bare file name, without folder or drive, names a file in the Windows
// folder, whatever the current folder: a double-byte character that ends in
// the byte of "\\" is no folder. (Wine makes files of such names only on a
// Unix locale that has the character, the host's Japanese one here.)
TEST_F(ProfileDifferential, BareFileNamesAreInTheWindowsFolder) {
    std::vector<std::string> names = {"quenlow-" + std::to_string(GetCurrentProcessId()) + ".ini"};
    if (GetACP() == 932) names.push_back("quenlow-\x95\x5c" + std::to_string(GetCurrentProcessId()) + ".ini");
    char folder[MAX_PATH];
    ASSERT_NE(GetWindowsDirectoryA(folder, MAX_PATH), 0u);
    for (const std::string& name : names) {
        WritePrivateProfileStringA("S", "platform", "1", name.c_str());
        CProfileFile(name.c_str()).Write("S", "own", "2");
        const std::string path = std::string(folder) + "\\" + name;
        EXPECT_EQ(ReadBytes(path), "[S]\r\nplatform=1\r\nown=2\r\n") << Shown(name);
        DeleteFileA(path.c_str());
    }
}

// Where the platform, as run here, and our back end part, and why that is fine.
TEST_F(ProfileDifferential, ExplainedDifferences) {
    // Files the host writes are in the ANSI code page without a byte-order
    // mark. The platform also decodes UTF-8 and UTF-16 files that start with
    // one, and it reads a file in the code page as the text it decodes to: a
    // first byte of a double-byte character without a valid second byte
    // turns into another character (in 932 "・", 0x81 0x45, that swallows the
    // byte after it). We read bytes as they are; CProfileFile leaves such
    // files to the platform.
    std::vector<std::string> files = {
        "\xef\xbb\xbf[S]\r\nk=v\r\n",
        WithNuls("\xff\xfe[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0"),
    };
    const LeadBytes& leadBytes = SystemLeadBytes();
    for (unsigned c = 0x80; c < 0x100; ++c) {
        if (!leadBytes[c]) continue;
        const std::string lead(1, static_cast<char>(c));
        files.push_back("[S]\r\nk=a" + lead + "\r\n");
        files.push_back("[S]\r\nk=" + lead + "=b\r\n");
        break;
    }
    for (const std::string& file : files) {
        const std::string path = NewFile();
        WriteBytes(path, file);
        const std::string platform = PlatformRead(path, "S", "k", "default");
        EXPECT_NE(OwnRead(path, "S", "k", "default"), platform) << Shown(file);
        EXPECT_FALSE(SystemReadsAsBytes(file)) << Shown(file);
        EXPECT_EQ(CProfileFile(path.c_str()).Read("S", "k", CString("default")).str(), platform) << Shown(file);
    }

    // A write makes the platform rewrite the whole file from what it read,
    // and a section header with a blank name doesn't survive that: its keys
    // join the section before it. We keep every line the write doesn't touch,
    // so those keys stay out of reach, as they were before the write.
    const FilePair unnamed = WrittenBoth(
        "[S]\r\n[ ]\r\nk=v\r\n",
        [](const std::string& path) { WritePrivateProfileStringA("S", "new", "1", path.c_str()); },
        [](const std::string& path) { IniFile::WriteString(path, "S", "new", "1"); });
    EXPECT_EQ(PlatformRead(unnamed.platform, "S", "k", "default"), "v");
    EXPECT_EQ(OwnRead(unnamed.own, "S", "k", "default"), "default");
    EXPECT_EQ(PlatformRead(unnamed.own, "S", "k", "default"), "default");

    // The section, key and value just written keep blanks behind them in the
    // platform's file until the next write, which reads the file back without
    // them; ours never has them. Reads give the names and the value without
    // them either way, and CProfileFile puts a text with blanks at its ends
    // between quotes.
    const FilePair blanksBehind = WrittenBoth(
        std::nullopt, [](const std::string& path) { WritePrivateProfileStringA(" S\t", " k ", " v \t", path.c_str()); },
        [](const std::string& path) { IniFile::WriteString(path, " S\t", " k ", " v \t"); });
    EXPECT_EQ(ReadBytes(blanksBehind.platform), "[S\t]\r\nk =v \t\r\n");
    EXPECT_EQ(ReadBytes(blanksBehind.own), "[S]\r\nk=v\r\n");
    EXPECT_EQ(PlatformRead(blanksBehind.platform, "S", "k", "default"), "v");
    EXPECT_EQ(OwnRead(blanksBehind.own, "S", "k", "default"), "v");
}

}  // namespace
