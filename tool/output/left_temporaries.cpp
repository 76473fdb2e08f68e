/*
 * Clears each distinct folder once and turns what was found there into lines on standard output or
 * problems in the report.
 */
#include "left_temporaries.h"

#include <algorithm>
#include <set>

#include "run_report.h"
#include "tool/platform/platform.h"
#include "tool/platform/standard_output.h"
#include "tool/platform/temporary_file.h"

void RemoveLeftTemporaries(const std::vector<std::filesystem::path>& folders, bool dryRun, RunReport& report) {
    std::set<std::filesystem::path::string_type> seen;
    for (const std::filesystem::path& folder : folders) {
        // Compares spelling only, without asking the file system: photos/./a and photos/a count as
        // one folder.
        if (!seen.insert(folder.lexically_normal().native()).second) continue;
        std::vector<LeftTemporaryFile> left = RemoveLeftTemporaryFiles(folder, dryRun);
        std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        for (const LeftTemporaryFile& file : left) {
            const std::string shown = DisplayPath(file.path);
            // A file that stays does not end the loop; Failed only makes the run's exit status 1.
            if (file.error)
                report.Failed(shown, "cannot remove this file that an interrupted run left: " + ErrorText(file.error));
            else
                WriteOutput((dryRun ? "would remove  " : "removed  ") + shown + "  (left by an interrupted run)\n");
        }
    }
}
