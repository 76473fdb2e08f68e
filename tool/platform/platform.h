#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

// What differs between Linux and Windows for the tool. Inside the tool every
// text is UTF-8; file names are converted only where they meet the system.

// Windows: standard output in binary mode (the tool writes its own line ends)
// and a console showing UTF-8 for the run. Linux: SIGPIPE ignored, so that a
// closed pipe is an error of the write (standard_output.h), not the end.
void PrepareStandardStreams();

// stderr is a terminal, and not the one that stdout writes to: a progress line
// there cannot come between the results.
bool StderrIsTerminalOfItsOwn();

// A path from a UTF-8 command-line argument.
std::filesystem::path PathFromUtf8(const std::string& text);

// A path named in a list of paths: on Linux the bytes as they are; on Windows
// UTF-8, and nothing when they are not.
std::optional<std::filesystem::path> PathFromListed(const std::string& bytes);

// A path as UTF-8 for output; bytes that are not UTF-8 are escaped.
std::string DisplayPath(const std::filesystem::path& path);

// A path's bytes, for patterns and for scripts: on Linux the file system's
// own, which need not be UTF-8; on Windows UTF-8.
std::string PathBytes(const std::filesystem::path& path);

// A path as the system compares names, for keys of files: on Windows, whose
// names ignore letter case, in upper case (UTF-8); on Linux, where two names
// that differ in case are two files, its bytes as they are.
std::string PathAsCompared(const std::filesystem::path& path);

// Whether a file or folder is hidden, as listings take it: its name starts
// with "."; on Windows also when it has the hidden attribute.
bool IsHidden(const std::filesystem::path& path);

// The system's text for an error code, as UTF-8.
std::string ErrorText(const std::error_code& error);

// The narrow path the profile functions take: absolute (on Windows the profile
// functions look for a bare name in the Windows folder), in the system's code
// page. Empty when the path cannot be written in it.
std::string ProfilePath(const std::filesystem::path& path);
