#include "rule_file_change.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "rule_file.h"
#include "storage/whole_file.h"
#include "tool/platform/platform.h"

namespace fs = std::filesystem;

namespace {

// A name beside the file for the copy that the save writes into.
std::string CopyName(const std::string& profilePath) {
    std::random_device random;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".quenlow-%08x~", static_cast<unsigned>(random()));
    return profilePath + suffix;
}

// Removes the copy however the save ends.
class CopyFile {
public:
    explicit CopyFile(std::string path) : _path(std::move(path)) {}
    ~CopyFile() { std::remove(_path.c_str()); }
    CopyFile(const CopyFile&) = delete;
    CopyFile& operator=(const CopyFile&) = delete;
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The first field in which two rules differ, or nothing.
const char* DifferentField(const Condition& a, const Condition& b) {
    if (a._attName != b._attName) return "attribute name";
    if (a._catName != b._catName) return "category path";
    const bool same = a._bEnable == b._bEnable && a._type == b._type && a._aw == b._aw && a._ah == b._ah &&
                      a._bw1 == b._bw1 && a._bh1 == b._bh1 && a._bw2 == b._bw2 && a._bh2 == b._bh2 &&
                      a._cmbA == b._cmbA && a._cmbB1 == b._cmbB1 && a._cmbB2 == b._cmbB2 &&
                      SameDouble(a._hint, b._hint);
    return same ? nullptr : "condition";
}

}  // namespace

ConditionList ToConditionList(const std::vector<Condition>& rules) {
    ConditionList list;
    list.Reserve(rules.size());
    for (const Condition& rule : rules) list.Append(rule);
    return list;
}

RuleFileChange::RuleFileChange(const std::string& path) : _path(path) {
    // The bytes first: should the file change before the rules are loaded,
    // Save finds it changed and writes nothing.
    RefuseOtherKinds(path);
    _profilePath = ProfilePath(PathFromUtf8(path));
    std::string bytes;
    const bool read = !_profilePath.empty() && ReadWholeFile(_profilePath, bytes);
    const RuleFile file = LoadRuleFile(path);
    if (!read) throw RuleFileError(path + ": cannot read the rule file");
    _bytes = bytes;
    rules.assign(file.rules.begin(), file.rules.end());
}

RuleFileChange RuleFileChange::NewFile(const std::string& path, bool replace) {
    const fs::path file = PathFromUtf8(path);
    std::error_code error;
    if (fs::is_directory(file, error)) throw RuleFileError(path + ": is a folder");
    RefuseOtherKinds(path);
    RuleFileChange change;
    change._path = path;
    change._new = true;
    change._profilePath = ProfilePath(file);
    if (change._profilePath.empty())
        throw RuleFileError(path + ": the path cannot be written in the system's code page");
    if (!fs::exists(fs::symlink_status(file, error))) return change;

    // An empty file holds nothing to lose; a rule set is the user's to
    // replace; anything else is another program's and stays as it is.
    std::string bytes;
    if (!ReadWholeFile(change._profilePath, bytes)) throw RuleFileError(path + ": cannot read the file");
    if (!bytes.empty() || !fs::is_regular_file(file, error)) {
        if (!HoldsRuleSet(change._profilePath))
            throw RuleFileError(path + ": not a rule file; quenlow new replaces only a rule file (with --force) "
                                       "or an empty file");
        if (!replace) throw RuleFileError(path + ": the file exists; quenlow new --force replaces it");
    }
    change._bytes = bytes;
    return change;
}

std::size_t RuleFileChange::Position(const std::string& operand, bool afterLast) const {
    std::size_t position = 0;
    const char* const end = operand.data() + operand.size();
    const auto result = std::from_chars(operand.data(), end, position);
    if (operand.empty() || result.ptr != end || result.ec == std::errc::invalid_argument)
        throw RuleFileError("'" + operand + "' is not a rule position (0 for the first rule, as show numbers them)");
    const std::size_t count = rules.size();
    if (result.ec == std::errc() && (position < count || (afterLast && position == count))) return position;
    const std::string holds = count == 0 ? "it holds no rules"
                              : count == 1 ? "it holds 1 rule, number 0"
                                           : "it holds " + std::to_string(count) + " rules, 0 to " +
                                                 std::to_string(count - 1);
    throw RuleFileError(_path + ": there is no position " + operand + ": " + holds +
                        (afterLast ? " (" + std::to_string(count) + " adds at the end)" : ""));
}

std::vector<std::size_t> RuleFileChange::Positions(const std::vector<std::string>& operands) const {
    std::vector<std::size_t> positions;
    for (const std::string& operand : operands) positions.push_back(Position(operand));
    std::sort(positions.begin(), positions.end());
    const auto twice = std::adjacent_find(positions.begin(), positions.end());
    if (twice != positions.end()) throw RuleFileError("position " + std::to_string(*twice) + " is given twice");
    return positions;
}

void RuleFileChange::Save() const {
    const std::string unchanged = _bytes ? "; it is left as it was" : "; nothing was written";
    const auto failure = [&](const std::string& why) { return RuleFileError(_path + ": " + why + unchanged); };

    const ConditionList list = ToConditionList(rules);
    const CopyFile copy(CopyName(_profilePath));
    if (!_new && !ReplaceWholeFile(copy.Path(), *_bytes)) throw failure("cannot write a file in its folder");
    list.Save(copy.Path().c_str());
    std::string written;
    if (!ReadWholeFile(copy.Path(), written) || written.empty()) throw failure("cannot write a file in its folder");

    // The copy must load as the rules meant, the way the module will load it.
    std::optional<ConditionList> loaded;
    try {
        loaded.emplace(copy.Path().c_str());
    } catch (const std::exception&) {
        throw failure("the rules as written do not load back");
    }
    if (loaded->Size() != list.Size()) throw failure("the rules as written do not load back");
    for (std::size_t i = 0; i < list.Size(); ++i)
        if (const char* field = DifferentField(list[i], (*loaded)[i]))
            throw failure("the " + std::string(field) + " of rule " + std::to_string(i) +
                          " would not read back from the file as it was given");

    std::string now;
    if (_bytes) {
        if (!ReadWholeFile(_profilePath, now) || now != *_bytes)
            throw RuleFileError(_path + ": the file was changed by another program meanwhile; nothing was written");
    } else {
        std::error_code error;
        if (fs::exists(fs::symlink_status(PathFromUtf8(_path), error)))
            throw RuleFileError(_path + ": the file was made by another program meanwhile; nothing was written");
    }
    if (!ReplaceWholeFile(_profilePath, written)) throw failure("cannot be written");
}
