#include "rule_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "storage/profile_file.h"
#include "tool/platform/platform.h"
#include "tool/text/text_converter.h"

namespace fs = std::filesystem;

namespace {

// Why the file cannot be read, or nothing.
std::string UnreadableReason(const fs::path& file) {
    std::error_code error;
    if (fs::is_directory(file, error)) return "is a folder";
#if defined(_WIN32)
    std::FILE* stream = _wfopen(file.c_str(), L"rb");
#else
    std::FILE* stream = std::fopen(file.c_str(), "rb");
#endif
    if (!stream) return std::strerror(errno);
    std::fclose(stream);
    return std::string();
}

bool HasRuleCount(const CProfileFile& file) {
    // Two reads with different defaults tell a missing key from any value.
    return file.Read("Conditions", "num", CString("0")).str() != "0" ||
           file.Read("Conditions", "num", CString("1")).str() != "1";
}

}  // namespace

void RefuseOtherKinds(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(path), error);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
        throw RuleFileError(path + ": is not a regular file");
}

bool HoldsRuleSet(const std::string& profilePath) { return HasRuleCount(CProfileFile(profilePath.c_str())); }

RuleFile LoadRuleFile(const std::string& path) {
    RefuseOtherKinds(path);
    const fs::path file = PathFromUtf8(path);
    const std::string reason = UnreadableReason(file);
    if (!reason.empty()) throw RuleFileError(path + ": cannot read the rule file: " + reason);
    RuleFile result;
    result.profilePath = ProfilePath(file);
    if (result.profilePath.empty())
        throw RuleFileError(path + ": the path cannot be written in the system's code page");
    // Held open while the module loads the rules, which then reads the file
    // from what this read.
    const CProfileFile profile(result.profilePath.c_str());
    if (!HasRuleCount(profile)) {
        std::error_code error;
        throw RuleFileError(path + (fs::file_size(file, error) == 0
                                        ? ": not a rule file: it is empty; quenlow new makes a rule file"
                                        : ": not a rule file: it has no rule count (num=) in a [Conditions] section"));
    }
    try {
        result.rules = ConditionList(result.profilePath.c_str());
    } catch (const boost::bad_lexical_cast&) {
        throw RuleFileError(path + ": the rule file does not load: a value in it is not a number of the expected kind");
    } catch (const std::length_error&) {
        throw RuleFileError(path + ": the rule file does not load: it counts more rules than can be held");
    } catch (const std::bad_alloc&) {
        throw RuleFileError(path + ": the rule file does not load: not enough memory for its rules");
    } catch (const std::exception& e) {
        throw RuleFileError(path + ": the rule file does not load: " + e.what());
    }
    return result;
}

Condition WithUtf8Texts(Condition rule, TextConverter& converter) {
    rule._attName = converter.ToUtf8(rule._attName.str());
    rule._catName = converter.ToUtf8(rule._catName.str());
    return rule;
}

ConditionList WithUtf8Texts(const ConditionList& rules, TextConverter& converter) {
    ConditionList shown;
    shown.Reserve(rules.Size());
    for (const Condition& rule : rules) shown.Append(WithUtf8Texts(rule, converter));
    return shown;
}
