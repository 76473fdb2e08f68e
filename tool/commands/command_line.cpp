#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include <CLI/CLI.hpp>

#include "tool/text/nearest_word.h"

namespace {

OutputFormat ParseFormat(const std::string& value) {
    if (value == "text") return OutputFormat::Text;
    if (value == "csv") return OutputFormat::Csv;
    if (value == "json") return OutputFormat::Json;
    throw UsageError("unknown format '" + value + "' (text, csv or json)");
}

SidecarName ParseSidecarName(const std::string& value) {
    if (value == "image.ext.xmp") return SidecarName::ImageExtXmp;
    if (value == "image.xmp") return SidecarName::ImageXmp;
    throw UsageError("unknown sidecar name form '" + value + "' (image.ext.xmp or image.xmp)");
}

unsigned ParseCodePage(const std::string& value) {
    unsigned codePage = 0;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, codePage);
    if (value.empty() || result.ec != std::errc() || result.ptr != end || codePage == 0)
        throw UsageError("code page '" + value + "' is not a positive number");
    return codePage;
}

PathGlob ParseGlob(const std::string& value) {
    try {
        return PathGlob(value);
    } catch (const std::invalid_argument& e) {
        throw UsageError("--exclude '" + value + "' does not read: " + e.what());
    }
}

unsigned ParseJobs(const std::string& value) {
    unsigned jobs = 0;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, jobs);
    if (value.empty() || result.ec != std::errc() || result.ptr != end || jobs == 0 || jobs > Jobs::kMostThreads)
        throw UsageError("jobs '" + value + "' is not a number from 1 to " + std::to_string(Jobs::kMostThreads));
    return jobs;
}

// edit is known on every system, so that elsewhere it can say where it runs.
const char* const kCommands[] = {"tag", "explain", "check",   "show", "stats", "new",  "add",
                                 "set", "remove",  "enable", "disable", "move", "untag", "edit"};

std::vector<std::string> CommandNames() { return {std::begin(kCommands), std::end(kCommands)}; }

std::string Suggestion(const std::string& typed, const std::vector<std::string>& known, const char* quote = "") {
    const std::optional<std::string> nearest = NearestWord(typed, known);
    return nearest ? std::string("; did you mean ") + quote + *nearest + quote + "?" : "";
}

UsageError UnknownCommand(const std::string& typed) {
    return UsageError("unknown command '" + typed + "'" + Suggestion(typed, CommandNames(), "'"));
}

const std::string& CheckedCommand(const std::string& typed) {
    const std::vector<std::string> names = CommandNames();
    if (std::find(names.begin(), names.end(), typed) == names.end()) throw UnknownCommand(typed);
    return typed;
}

// The name an option is shown by: its long one.
std::string OptionName(const CLI::Option& option) {
    return option.get_lnames().empty() ? "-" + option.get_snames().front() : "--" + option.get_lnames().front();
}

UsageError UnknownOption(const CLI::App& command, const std::string& typed) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    // -format meant --format: compared as a long option.
    const std::string asLong = typed.compare(0, 2, "--") == 0 ? typed : "-" + typed;
    const std::string& name = command.get_name();
    return UsageError(name + " has no option " + typed + Suggestion(asLong, names), name);
}

// The options among the arguments before "--" in the one form that CLI11 is
// handed: each option alone, its value in the next argument. Everything CLI11
// would refuse is refused here first, in our words, so that none of CLI11's
// texts reach the user. A value may start with "-" (--tolerance -0.01); "-"
// alone is an operand. The operands, what no option takes, go to operands as
// typed: CLI11 would read "[a,b]" as a and b, and "[a]" as a.
std::vector<std::string> Normalized(const CLI::App& command, const std::vector<std::string>& arguments,
                                    std::vector<std::string>& operands) {
    const std::string& name = command.get_name();
    std::vector<std::string> out;
    std::vector<const CLI::Option*> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
            continue;
        }
        // Each option of the argument as typed, with the value written into it.
        std::vector<std::pair<std::string, std::optional<std::string>>> given;
        if (argument[1] == '-') {
            const std::size_t equals = argument.find('=');
            std::optional<std::string> value;
            if (equals != std::string::npos) value = argument.substr(equals + 1);
            given.emplace_back(argument.substr(0, equals), value);
        } else {
            for (std::size_t k = 1; k < argument.size(); ++k) {
                const std::string letter = std::string("-") + argument[k];
                const CLI::Option* option = command.get_option_no_throw(letter);
                if (!option) throw UnknownOption(command, k == 1 ? argument : letter);
                const bool takesValue = option->get_expected_max() != 0;
                if (takesValue && k + 1 < argument.size()) {
                    given.emplace_back(letter, argument.substr(k + 1));
                    break;
                }
                given.emplace_back(letter, std::nullopt);
            }
        }
        for (auto& [typed, value] : given) {
            const CLI::Option* option = command.get_option_no_throw(typed);
            if (!option) throw UnknownOption(command, typed);
            const std::string shown = OptionName(*option);
            if (option->get_expected_max() == 0) {
                if (value) throw UsageError(shown + " takes no value", name);
            } else {
                if (!value) {
                    if (i + 1 == arguments.size()) throw UsageError(shown + " needs a value", name);
                    value = arguments[++i];
                }
                if (std::find(seen.begin(), seen.end(), option) != seen.end() && option->get_items_expected_max() == 1)
                    throw UsageError(shown + " is given twice", name);
                seen.push_back(option);
            }
            out.push_back(typed);
            if (value) out.push_back(*value);
        }
    }
    return out;
}

// The options that write keywords, of tag and untag.
void AddWriteOptions(CLI::App& command, CommandLine& line) {
    command.add_flag("--write-xmp", line.sidecars.write);
    command.add_flag("--write-embedded", line.embedded.write);
    command.add_option_function<std::string>(
        "--xmp-name", [&line](const std::string& value) { line.sidecars.name = ParseSidecarName(value); });
    command.add_flag("--keep-mtime", line.embedded.keepTime);
    if (command.get_name() == "tag") command.add_flag("--remove-stale", line.sidecars.removeStale);
    command.add_flag("--dry-run", line.sidecars.dryRun);
}

// Options that go only with others, or not with others.
void CheckWriteOptions(const CLI::App& command, CommandLine& line) {
    const bool writes = line.sidecars.write || line.embedded.write;
    if (line.command == "untag" && !writes)
        throw UsageError("untag needs --write-xmp or --write-embedded");
    if (!writes && (line.sidecars.dryRun || line.sidecars.removeStale))
        throw UsageError(std::string(line.sidecars.dryRun ? "--dry-run" : "--remove-stale") +
                         " needs --write-xmp or --write-embedded");
    if (writes && command.get_option_no_throw("--format") && command.count("--format"))
        throw UsageError(std::string("--format does not go with ") +
                         (line.sidecars.write ? "--write-xmp" : "--write-embedded") + ", whose lines tell what was written");
    if (command.get_option_no_throw("--xmp-name") && command.count("--xmp-name") && !line.sidecars.write)
        throw UsageError("--xmp-name needs --write-xmp");
    if (line.embedded.keepTime && !line.embedded.write) throw UsageError("--keep-mtime needs --write-embedded");
    line.embedded.dryRun = line.sidecars.dryRun;
    line.embedded.removeStale = line.sidecars.removeStale;
    line.sidecars.untag = line.embedded.untag = line.command == "untag";
}

// Lists of paths: standard input read once, and -0 only with a list.
void CheckLists(const CommandLine& line) {
    const std::vector<std::string>& operands = line.operands;
    const bool listed = line.images.filesFrom.has_value();
    std::size_t fromInput = listed && *line.images.filesFrom == "-";
    if (operands.size() > 1) fromInput += std::count(operands.begin() + 1, operands.end(), "-");
    if (fromInput > 1) throw UsageError("standard input is named as a list of paths more than once");
    if (line.images.nulSeparated && !fromInput && !listed)
        throw UsageError("-0 goes with a list of paths: - or --files-from");
}

// The options of the commands that change a rule file.
void AddRuleOptions(CLI::App& command, const std::string& name, CommandLine& line) {
    const auto text = [&command](const char* option, std::optional<std::string>& value) {
        command.add_option_function<std::string>(option, [&value](const std::string& typed) { value = typed; });
    };
    if (name == "new") {
        command.add_flag("--examples", line.examples);
        command.add_flag("--force", line.force);
    }
    if (name == "set") {
        text("--name", line.rule.name);
        text("--condition", line.rule.condition);
    }
    if (name == "add" || name == "set") {
        text("--category", line.rule.category);
        text("--tolerance", line.rule.tolerance);
    }
    if (name == "add") {
        command.add_flag("--off", line.off);
        text("--at", line.at);
    }
}

// The options a command takes. The help texts are our own (help.cpp), so
// CLI11's generated help is switched off.
void AddOptions(CLI::App& command, CommandLine& line) {
    const std::string& name = command.get_name();
    command.set_help_flag();
    command.add_flag("-h,--help", line.help);
    if (name == "edit") return;
    command.add_option_function<std::string>(
        "--codepage", [&line](const std::string& value) { line.codePage = ParseCodePage(value); });
    if (name == "tag" || name == "show" || name == "stats")
        command.add_option_function<std::string>(
            "--format", [&line](const std::string& value) { line.format = ParseFormat(value); });
    if (name == "tag" || name == "untag") AddWriteOptions(command, line);
    if (name == "tag" || name == "stats") command.add_flag("--stored-size", line.storedSize);
    if (name == "tag" || name == "stats" || name == "untag") {
        command.add_option_function<std::string>(
            "-j,--jobs", [&line](const std::string& value) { line.jobs = Jobs::Fixed(ParseJobs(value)); });
        command.add_flag("--hidden", line.images.hidden);
        command.add_option_function<std::string>("--files-from",
                                                 [&line](const std::string& value) { line.images.filesFrom = value; });
        command.add_flag("-0,--null", line.images.nulSeparated);
        command
            .add_option_function<std::vector<std::string>>(
                "--exclude",
                [&line](const std::vector<std::string>& globs) {
                    for (const std::string& glob : globs) line.images.excludes.push_back(ParseGlob(glob));
                })
            ->allow_extra_args(false);
    }
    if (name == "stats") {
        command.add_option_function<std::string>("--svg", [&line](const std::string& value) { line.svgFile = value; });
        command.add_flag("--all-unmatched", line.allUnmatched);
    }
    AddRuleOptions(command, name, line);
}

// An option before the command: the tool's own, or one of a command's put
// too early.
UsageError ToolOptionError(const std::string& typed) {
    const std::string suggestion = Suggestion(typed, {"--help", "--version"});
    return UsageError("unknown option " + typed +
                      (suggestion.empty() ? "; a command's options follow the command" : suggestion));
}

// quenlow help [COMMAND]
CommandLine HelpLine(std::vector<std::string>::const_iterator next, std::vector<std::string>::const_iterator end) {
    CommandLine line;
    line.help = true;
    if (next != end && (*next == "-h" || *next == "--help")) ++next;
    if (next == end) return line;
    if (next + 1 != end || (*next)[0] == '-') throw UsageError("help takes the name of one command, as in quenlow help tag");
    line.command = CheckedCommand(*next);
    return line;
}

CommandLine CommandLineOf(const std::string& name, std::vector<std::string>::const_iterator next,
                          std::vector<std::string>::const_iterator optionsEnd,
                          std::vector<std::string>::const_iterator end) {
    CommandLine line;
    line.command = name;
    CLI::App app("quenlow");
    // On Windows CLI11 would take "/path" for an option; the command inherits this.
    app.allow_windows_style_options(false);
    CLI::App& command = *app.add_subcommand(name);
    AddOptions(command, line);
    std::vector<std::string> tokens = Normalized(command, std::vector<std::string>(next, optionsEnd), line.operands);
    tokens.insert(tokens.begin(), name);
    // CLI11 takes the arguments last first.
    std::reverse(tokens.begin(), tokens.end());
    try {
        app.parse(tokens);
    } catch (const CLI::ParseError&) {
        // Normalized refuses what CLI11 would, first.
        throw UsageError("the options do not read");
    }
    if (optionsEnd != end) line.operands.insert(line.operands.end(), optionsEnd + 1, end);
    // Help wins over the options that do not go together: it tells how they do.
    if (line.help) return line;
    CheckWriteOptions(command, line);
    if (command.get_option_no_throw("--files-from")) CheckLists(line);
    if (line.svgFile == "-" && command.count("--format"))
        throw UsageError("--svg - writes the picture to standard output in place of the report: --format does not go "
                         "with it");
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    const auto end = arguments.end();
    const auto optionsEnd = std::find(arguments.begin(), end, "--");
    // Before the command, only the tool's own options.
    bool help = false;
    auto next = arguments.begin();
    for (; next != optionsEnd && next->size() > 1 && (*next)[0] == '-'; ++next) {
        if (*next == "-V" || *next == "--version") {
            CommandLine line;
            line.version = true;
            return line;
        }
        if (*next != "-h" && *next != "--help") throw ToolOptionError(*next);
        help = true;
    }
    if (next == optionsEnd) {
        if (!help || optionsEnd != end) throw UsageError("no command given");
        CommandLine line;
        line.help = true;
        return line;
    }
    const std::string& name = *next;
    if (name == "help") return HelpLine(next + 1, end);
    CheckedCommand(name);
    if (help) {
        CommandLine line;
        line.help = true;
        line.command = name;
        return line;
    }
    try {
        return CommandLineOf(name, next + 1, optionsEnd, end);
    } catch (const UsageError& e) {
        if (!e.Command().empty()) throw;
        throw UsageError(e.what(), name);
    }
}
