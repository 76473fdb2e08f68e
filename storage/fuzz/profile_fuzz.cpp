// Any bytes as a profile file: our reader answers, a write gives a file, and
// the rule-set load gives a list or null; never a crash, a leak or a hang.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "plugin/condition_list.h"
#include "plugin/quenlow.h"
#include "storage/ini_document.h"
#include "storage/system_code_page.h"

namespace {

const std::string& RuleFilePath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("quenlow-fuzz-" + std::to_string(getpid()) + ".ini")).string();
    static const int removeAtExit = std::atexit([] { std::remove(path.c_str()); });
    static_cast<void>(removeAtExit);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Names from the input's ends, so lookups can hit what the input holds.
    const std::string head = bytes.substr(0, 8).c_str();
    const std::string tail = bytes.substr(size > 8 ? size - 8 : 0).c_str();
    IniDocument document(bytes, SystemLeadBytes());
    document.GetString(head.c_str(), tail.c_str(), "\"default\" ");
    document.GetString("Conditions", "num", "0");
    document.SetString(head.c_str(), tail.c_str(), tail.c_str());
    document.SetString("Conditions", "num", "1");
    IniDocument(document.Bytes(), SystemLeadBytes()).GetString(head.c_str(), tail.c_str(), "");

    std::FILE* file = std::fopen(RuleFilePath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    delete acLoadConfig(RuleFilePath().c_str());
    return 0;
}
