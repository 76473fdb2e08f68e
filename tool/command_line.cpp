#include "command_line.h"

#include <charconv>

namespace {

OutputFormat ParseFormat(const std::string& value) {
    if (value == "text") return OutputFormat::Text;
    if (value == "csv") return OutputFormat::Csv;
    if (value == "json") return OutputFormat::Json;
    throw UsageError("unknown format '" + value + "' (text, csv or json)");
}

unsigned ParseCodePage(const std::string& value) {
    unsigned codePage = 0;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, codePage);
    if (value.empty() || result.ec != std::errc() || result.ptr != end || codePage == 0)
        throw UsageError("code page '" + value + "' is not a positive number");
    return codePage;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (line.command.empty())
                line.command = argument;
            else
                line.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (name != "--format" && name != "--codepage") throw UsageError("unknown option '" + argument + "'");
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            throw UsageError("option '" + name + "' needs a value");
        }
        if (name == "--format") {
            line.format = ParseFormat(value);
            line.formatGiven = true;
        } else {
            line.codePage = ParseCodePage(value);
        }
    }
    return line;
}
