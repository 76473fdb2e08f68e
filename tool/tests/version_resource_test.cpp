// The version resources of the module and the tool, read back through the
// system's version functions as Explorer's Properties page and installers read
// them, on a Japanese system: the texts arrive in code page 932.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plugin/tests/module.h"

namespace {

// アスペクト比の規則で画像の属性を調べるコマンドラインツール in code page 932
const char kToolDescription[] =
    "\x83\x41\x83\x58\x83\x79\x83\x4E\x83\x67\x94\xE4\x82\xCC\x8B\x4B\x91\xA5\x82\xC5\x89\xE6\x91\x9C\x82\xCC"
    "\x91\xAE\x90\xAB\x82\xF0\x92\xB2\x82\xD7\x82\xE9\x83\x52\x83\x7D\x83\x93\x83\x68\x83\x89\x83\x43\x83\x93"
    "\x83\x63\x81\x5B\x83\x8B";

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

class VersionInfo {
public:
    explicit VersionInfo(const std::string& path) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        if (size == 0) return;
        _data.resize(size);
        if (!GetFileVersionInfoA(path.c_str(), 0, size, _data.data())) _data.clear();
    }

    bool Loaded() const { return !_data.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const { return static_cast<const VS_FIXEDFILEINFO*>(Query("\\")); }

    std::vector<WORD> Translations() const {
        UINT length = 0;
        const WORD* words = static_cast<const WORD*>(Query("\\VarFileInfo\\Translation", &length));
        return words ? std::vector<WORD>(words, words + length / sizeof(WORD)) : std::vector<WORD>();
    }

    std::string Text(const char* name) const {
        const std::string key = std::string("\\StringFileInfo\\041103A4\\") + name;
        const char* text = static_cast<const char*>(Query(key.c_str()));
        return text ? text : "(missing)";
    }

private:
    const void* Query(const char* key, UINT* length = nullptr) const {
        void* value = nullptr;
        UINT size = 0;
        if (!VerQueryValueA(_data.data(), key, &value, &size)) return nullptr;
        if (length) *length = size;
        return value;
    }

    std::vector<char> _data;
};

std::string VersionNumbers(DWORD high, DWORD low) {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{HIWORD(high)}, unsigned{LOWORD(high)},
                  unsigned{HIWORD(low)}, unsigned{LOWORD(low)});
    return text;
}

TEST(VersionResource, ModuleAndToolInJapanese) {
    Module module;
    ASSERT_TRUE(module.Loaded());
    const std::string version = module.Entry<decltype(&acGetVersion)>("acGetVersion")();
    const std::string summary = module.Entry<decltype(&acGetSummary)>("acGetSummary")();

    struct Binary {
        const char* file;
        DWORD type;
        std::string description;
    };
    const Binary binaries[] = {
        {"quenlow.dll", VFT_DLL, summary},
        {"quenlow.exe", VFT_APP, kToolDescription},
    };
    for (const Binary& binary : binaries) {
        SCOPED_TRACE(binary.file);
        const VersionInfo info(ProgramFolder() + binary.file);
        ASSERT_TRUE(info.Loaded());

        const VS_FIXEDFILEINFO* fixed = info.Fixed();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(VersionNumbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS), version);
        EXPECT_EQ(VersionNumbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS), version);
        EXPECT_EQ(fixed->dwFileType, binary.type);

        EXPECT_EQ(info.Translations(), (std::vector<WORD>{0x0411, 932}));
        EXPECT_EQ(info.Text("FileDescription"), binary.description);
        EXPECT_EQ(info.Text("FileVersion"), version);
        EXPECT_EQ(info.Text("ProductVersion"), version);
        EXPECT_EQ(info.Text("ProductName"), "quenlow");
        EXPECT_EQ(info.Text("OriginalFilename"), binary.file);
    }
}

}  // namespace
