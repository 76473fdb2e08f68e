#pragma once

#include <string>

// Whole-file reading and replacing for our profile back end.

// Reads the whole file; a file that doesn't exist reads as empty. False when
// the file is there but can't be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Gives the file these bytes at once: they go to a new file in the same
// folder, which then takes the old file's place, so a crash or a full disk
// leaves the old file whole. False, with nothing changed, when that can't be
// done (a folder that doesn't exist, for one).
bool ReplaceWholeFile(const std::string& path, const std::string& bytes);
