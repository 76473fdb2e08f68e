#pragma once

#include <string>

// The --help text of a command, or of the tool when command is empty. Throws
// UsageError for an unknown command.
std::string HelpText(const std::string& command);

// Why edit is refused where there is no rule list dialog (any system but
// Windows), and which commands change rule files instead; edit's help says it
// too.
std::string EditElsewhere();

// What --version prints: "quenlow VERSION" on the first line, then a line for
// each image library, its name and the version it tells at run time.
std::string VersionText();
