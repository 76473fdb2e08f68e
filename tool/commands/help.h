#pragma once

#include <string>

// The --help text of a command, or of the tool when command is empty. Throws
// UsageError for an unknown command.
std::string HelpText(const std::string& command);

// What --version prints: "quenlow VERSION" on the first line, then a line for
// each image library, its name and the version it tells at run time.
std::string VersionText();
