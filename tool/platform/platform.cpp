#include "platform.h"

#include <cstdio>
#include <cstdlib>

#include "tool/text/text_converter.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

namespace {

UINT g_consoleCodePage = 0;

void RestoreConsole() { SetConsoleOutputCP(g_consoleCodePage); }

std::string WideToUtf8(const std::wstring& wide) {
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

}  // namespace

void PrepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    if (_isatty(_fileno(stdout)) || _isatty(_fileno(stderr))) {
        g_consoleCodePage = GetConsoleOutputCP();
        if (g_consoleCodePage != 0 && SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsole);
    }
}

// A process has one console: stdout on a console is on stderr's. _isatty
// would take the NUL device for a terminal too.
bool StderrIsTerminalOfItsOwn() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0 &&
           GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0;
}

std::filesystem::path PathFromUtf8(const std::string& text) { return std::filesystem::u8path(text); }

std::optional<std::filesystem::path> PathFromListed(const std::string& bytes) {
    if (EscapeInvalidUtf8(bytes) != bytes) return std::nullopt;
    return std::filesystem::u8path(bytes);
}

std::string DisplayPath(const std::filesystem::path& path) { return WideToUtf8(path.native()); }

std::string PathBytes(const std::filesystem::path& path) { return WideToUtf8(path.native()); }

std::string PathAsCompared(const std::filesystem::path& path) {
    std::wstring name = path.native();
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return WideToUtf8(name);
}

bool IsHidden(const std::filesystem::path& path) {
    const std::wstring name = path.filename().native();
    if (!name.empty() && name[0] == L'.') return true;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

std::string ErrorText(const std::error_code& error) {
    // The system's texts end with a line break of their own.
    std::string text = error.message();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    TextConverter converter(GetACP());
    return converter.ToUtf8(text);
}

std::string ProfilePath(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::wstring wide = std::filesystem::absolute(path, ignored).native();
    const int size = static_cast<int>(wide.size());
    BOOL lost = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, &lost);
    if (length <= 0 || lost) return std::string();
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

#else

void PrepareStandardStreams() { ::signal(SIGPIPE, SIG_IGN); }

bool StderrIsTerminalOfItsOwn() {
    if (isatty(STDERR_FILENO) == 0) return false;
    struct stat out, err;
    return isatty(STDOUT_FILENO) == 0 || ::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0 ||
           out.st_rdev != err.st_rdev;
}

std::filesystem::path PathFromUtf8(const std::string& text) { return std::filesystem::path(text); }

std::optional<std::filesystem::path> PathFromListed(const std::string& bytes) { return std::filesystem::path(bytes); }

std::string DisplayPath(const std::filesystem::path& path) { return EscapeInvalidUtf8(path.native()); }

std::string PathBytes(const std::filesystem::path& path) { return path.native(); }

std::string PathAsCompared(const std::filesystem::path& path) { return path.native(); }

bool IsHidden(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    return !name.empty() && name[0] == '.';
}

std::string ErrorText(const std::error_code& error) { return error.message(); }

std::string ProfilePath(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::absolute(path, ignored).native();
}

#endif
