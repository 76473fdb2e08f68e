/*
 * Gathers text in one Output shared by the process and passes it to the system in large pieces.
 * TheOutput creates it on first use, when Start finds out whether stdout is a terminal.
 * WriteOutput appends, and WriteKept alone calls WriteAll and records a failure, which then stays.
 * Smaller amounts remain kept until a flush, so a run has to end with FlushOutput.
 */
#include "standard_output.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>

#include <unistd.h>
#endif

namespace {

// Enough lines that a long listing costs few writes.
constexpr std::size_t kBuffer = 1 << 16;

// Once set, failed is never reset; closed and error mean something only after it.
struct Output {
    std::string kept;
    bool atOnce = false;
    bool failed = false;
    bool closed = false;
    std::error_code error;
};

#if defined(_WIN32)

HANDLE Handle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

Output Start() {
    Output output;
    DWORD mode = 0;
    output.atOnce = GetConsoleMode(Handle(), &mode) != 0;
    return output;
}

// A pipe whose reader has ended gives ERROR_NO_DATA or ERROR_BROKEN_PIPE (wine's
// unix pipe ERROR_PIPE_NOT_CONNECTED).
bool WriteAll(std::string_view bytes, std::error_code& error, bool& closed) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so 3 GiB would go out in three pieces.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
        // Success with nothing written counts as failure, or the loop might never end.
        if (!WriteFile(Handle(), bytes.data(), chunk, &written, nullptr) || written == 0) {
            const DWORD code = GetLastError();
            closed = code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED;
            error = std::error_code(static_cast<int>(code), std::system_category());
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

#else

Output Start() {
    Output output;
    output.atOnce = isatty(STDOUT_FILENO) != 0;
    return output;
}

// SIGPIPE is ignored (PrepareStandardStreams), so a closed pipe is EPIPE here.
bool WriteAll(std::string_view bytes, std::error_code& error, bool& closed) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for the reason.
            const int code = written < 0 ? errno : EIO;
            closed = code == EPIPE;
            error = std::error_code(code, std::system_category());
            return false;
        }
        // A write may take only part: if 65536 of 70000 bytes went, the next round sends the other
        // 4464.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

#endif

Output& TheOutput() {
    static Output output = Start();
    return output;
}

void WriteKept(Output& output) {
    if (!output.failed && !output.kept.empty()) output.failed = !WriteAll(output.kept, output.error, output.closed);
    // Cleared after a failure too, since what is left will not be tried again.
    output.kept.clear();
}

}  // namespace

void WriteOutput(std::string_view text) {
    Output& output = TheOutput();
    if (output.failed) return;
    output.kept += text;
    // With 65000 bytes kept, a text of 600 makes 65600, past the 65536 of kBuffer, and all of it
    // goes out together.
    if (output.atOnce || output.kept.size() >= kBuffer) WriteKept(output);
}

bool FlushOutput() {
    Output& output = TheOutput();
    WriteKept(output);
    return !output.failed;
}

void WriteAtOnce() {
    Output& output = TheOutput();
    output.atOnce = true;
    WriteKept(output);
}

bool OutputFailed() { return TheOutput().failed; }

bool OutputClosed() { return TheOutput().closed; }

std::string OutputFailure() { return ErrorText(TheOutput().error); }
