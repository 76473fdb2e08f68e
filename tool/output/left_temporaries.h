#pragma once

#include <filesystem>
#include <vector>

class RunReport;

// Before a run writes: the temporary files that runs of ours left in the
// folders it writes into, killed or crashed while they wrote
// (temporary_file.h), removed, each named on a line on stdout:
//   removed  photos/.a.jpg.quenlow-Ab12Cd  (left by an interrupted run)
// With dryRun they are only named ("would remove"). One that cannot be
// removed is a problem of the run. folders: any number of times each.
void RemoveLeftTemporaries(const std::vector<std::filesystem::path>& folders, bool dryRun, RunReport& report);
