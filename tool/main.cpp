// quenlow: the module's rules on image files from the command line.

#include <cstdio>
#include <string>
#include <vector>

#include "tool/commands/commands.h"
#include "tool/commands/help.h"
#include "tool/output/run_report.h"
#include "tool/platform/interruption.h"
#include "tool/platform/platform.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

int Dispatch(const CommandLine& line) {
    const std::string& command = line.command;
    if (line.version) {
        WriteOutput(VersionText());
        return 0;
    }
    if (line.help) {
        WriteOutput(HelpText(command));
        return 0;
    }
    if (command == "tag" || command == "untag") return RunTag(line);
    if (command == "explain") return RunExplain(line);
    if (command == "check") return RunCheck(line);
    if (command == "show") return RunShow(line);
    if (command == "stats") return RunStats(line);
    if (command == "new") return RunNew(line);
    if (command == "add") return RunAdd(line);
    if (command == "set") return RunSet(line);
    if (command == "remove") return RunRemove(line);
    if (command == "enable") return RunEnable(line);
    if (command == "disable") return RunDisable(line);
    if (command == "move") return RunMove(line);
#if defined(_WIN32)
    if (command == "edit") return RunEdit(line);
#else
    if (command == "edit") throw UsageError(EditElsewhere());
#endif
    throw UsageError("unknown command '" + command + "'");
}

// A command's output that could not be written is a failure of the command;
// a closed pipe ends it quietly, as the reader wanted.
int Ended(int status) {
    if (EndOutput() || OutputClosed() || Interrupted()) return status;
    return 2;
}

int Run(const std::vector<std::string>& arguments) {
    PrepareStandardStreams();
    int status = 2;
    std::string command;  // once the command line has read
    try {
        const CommandLine line = ParseCommandLine(arguments);
        command = line.command;
        status = Dispatch(line);
    } catch (const UsageError& e) {
        const std::string& about = e.Command().empty() ? command : e.Command();
        std::fprintf(stderr, "quenlow: %s (see quenlow %s%s--help)\n", e.what(), about.c_str(), about.empty() ? "" : " ");
    } catch (const RuleFileError& e) {
        std::fprintf(stderr, "quenlow: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quenlow: %s\n", e.what());
    }
    return Ended(status);
}

}  // namespace

#if defined(_WIN32)

// Arguments arrive as UTF-16, so no file name is lost to the code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), length, nullptr, nullptr);
        argument.pop_back();  // the terminating NUL
        arguments.push_back(argument);
    }
    return Run(arguments);
}

#else

int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }

#endif
