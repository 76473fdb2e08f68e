#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include <CLI/CLI.hpp>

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

unsigned ParseJobs(const std::string& value) {
    unsigned jobs = 0;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, jobs);
    if (value.empty() || result.ec != std::errc() || result.ptr != end || jobs == 0 || jobs > Jobs::kMostThreads)
        throw UsageError("jobs '" + value + "' is not a number from 1 to " + std::to_string(Jobs::kMostThreads));
    return jobs;
}

const char* const kCommands[] = {"tag", "explain", "check", "show", "stats", "new", "add", "set", "remove", "enable",
                                 "disable", "move", "untag",
#if defined(_WIN32)
                                 "edit",
#endif
};

// The options that write keywords, of tag and untag.
void AddWriteOptions(CLI::App& command, CommandLine& line, CLI::Option* format) {
    CLI::Option* xmp = command.add_flag("--write-xmp", line.sidecars.write);
    CLI::Option* embedded = command.add_flag("--write-embedded", line.embedded.write);
    if (format) {
        xmp->excludes(format);
        embedded->excludes(format);
    }
    command.add_option_function<std::string>(
               "--xmp-name", [&line](const std::string& value) { line.sidecars.name = ParseSidecarName(value); })
        ->needs(xmp);
    command.add_flag("--keep-mtime", line.embedded.keepTime)->needs(embedded);
    if (command.get_name() == "tag") command.add_flag("--remove-stale", line.sidecars.removeStale);
    command.add_flag("--dry-run", line.sidecars.dryRun);
}

void AddTagOptions(CLI::App& tag, CommandLine& line) {
    CLI::Option* format = tag.add_option_function<std::string>(
        "--format", [&line](const std::string& value) { line.format = ParseFormat(value); });
    AddWriteOptions(tag, line, format);
}

// Options given to both targets, and those that need one.
void CheckWriteOptions(CommandLine& line) {
    const bool writes = line.sidecars.write || line.embedded.write;
    if (line.command == "untag" && !writes && !line.help)
        throw UsageError("untag needs --write-xmp or --write-embedded");
    if (!writes && (line.sidecars.dryRun || line.sidecars.removeStale))
        throw UsageError(std::string(line.sidecars.dryRun ? "--dry-run" : "--remove-stale") +
                         " needs --write-xmp or --write-embedded");
    line.embedded.dryRun = line.sidecars.dryRun;
    line.embedded.removeStale = line.sidecars.removeStale;
    line.sidecars.untag = line.embedded.untag = line.command == "untag";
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

// A command whose operands are taken as typed. As the values of a list
// option CLI11 would read "[a,b]" as a and b, and "[a]" as a: a name, or a
// file so called, would change without a word. The operands are what no
// option took, in order.
class Command : public CLI::App {
public:
    Command(CLI::App& tool, const std::string& name) : CLI::App("", name, &tool) { allow_extras(); }

    // Throws UsageError for what looked like an option but is none of the command's.
    std::vector<std::string> Operands() const {
        std::vector<std::string> operands, unknown;
        for (const auto& [kind, argument] : missing_)
            (kind == CLI::detail::Classifier::NONE ? operands : unknown).push_back(argument);
        if (!unknown.empty()) throw UsageError(CLI::ExtrasError(get_name(), unknown).what());
        return operands;
    }
};

// The options each command takes. The help texts are our own (help.cpp), so
// CLI11's generated help is switched off.
void AddCommand(CLI::App& app, const std::string& name, CommandLine& line) {
    CLI::App* command = app.add_subcommand(std::make_shared<Command>(app, name));
    command->set_help_flag();
    command->add_flag("-h,--help", line.help);
    if (name == "edit") return;
    command->add_option_function<std::string>(
        "--codepage", [&line](const std::string& value) { line.codePage = ParseCodePage(value); });
    if (name == "tag") AddTagOptions(*command, line);
    if (name == "untag") AddWriteOptions(*command, line, nullptr);
    if (name == "tag" || name == "stats") command->add_flag("--stored-size", line.storedSize);
    if (name == "tag" || name == "stats" || name == "untag")
        command->add_option_function<std::string>(
            "--jobs", [&line](const std::string& value) { line.jobs = Jobs::Fixed(ParseJobs(value)); });
    if (name == "stats") {
        command->add_option_function<std::string>(
            "--format", [&line](const std::string& value) { line.format = ParseFormat(value); });
        command->add_option_function<std::string>("--svg", [&line](const std::string& value) { line.svgFile = value; });
        command->add_flag("--all-unmatched", line.allUnmatched);
    }
    if (name == "show")
        command->add_option_function<std::string>(
            "--format", [&line](const std::string& value) { line.format = ParseFormat(value); });
    AddRuleOptions(*command, name, line);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (!arguments.empty() && !arguments[0].empty() && arguments[0][0] != '-') {
        bool known = false;
        for (const char* command : kCommands) known = known || arguments[0] == command;
        if (!known) throw UsageError("unknown command '" + arguments[0] + "'");
    }

    CLI::App app("quenlow");
    // On Windows CLI11 would take "/path" for an option; the commands inherit this.
    app.allow_windows_style_options(false);
    app.set_help_flag();
    app.add_flag("-h,--help", line.help);
    app.require_subcommand(0, 1);
    for (const char* name : kCommands) AddCommand(app, name, line);

    // "--" is ours to handle: CLI11 hands what follows it to the tool, not to
    // the command. CLI11 takes the arguments last first.
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    std::vector<std::string> reversed(std::make_reverse_iterator(optionsEnd), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    if (!app.get_subcommands().empty()) {
        const auto& command = static_cast<const Command&>(*app.get_subcommands().front());
        line.command = command.get_name();
        line.operands = command.Operands();
    }
    if (optionsEnd != arguments.end()) {
        if (line.command.empty()) throw UsageError("no command given");
        line.operands.insert(line.operands.end(), optionsEnd + 1, arguments.end());
    }
    CheckWriteOptions(line);
    return line;
}
