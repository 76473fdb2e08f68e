#pragma once

#include <string>
#include <vector>

// The image libraries that the tool reads and writes files with, as people
// quote them in a report.
struct LibraryVersion {
    std::string name;
    std::string version;  // as the library linked into the program tells it
};

std::vector<LibraryVersion> ImageLibraryVersions();
