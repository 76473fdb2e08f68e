#include "run_report.h"

#include <cstdio>

#include "tool/platform/interruption.h"
#include "tool/platform/platform.h"
#include "tool/platform/standard_output.h"

namespace {

// A run shorter than this shows no progress at all; after it the line is
// redrawn at most this often.
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

RunReport::RunReport()
    : _showProgress(StderrIsTerminalOfItsOwn()), _start(std::chrono::steady_clock::now()), _lastShown(_start) {}

// An exception that ends the run leaves no progress line before its message.
RunReport::~RunReport() { ClearProgress(); }

void RunReport::Failed(const std::string& subject, const std::string& reason) {
    ClearProgress();
    std::fprintf(stderr, "quenlow: %s: %s\n", subject.c_str(), reason.c_str());
    _failed = true;
}

void RunReport::Begin(std::size_t total) {
    _total = total;
    StopOnInterruption();
}

void RunReport::Step() {
    ++_done;
    if (!_showProgress) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - _start < kQuietStart || now - _lastShown < kRedrawEvery) return;
    _lastShown = now;
    const std::string line = "quenlow: " + std::to_string(_done) + " of " + std::to_string(_total) + " images";
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    _shownLength = line.size();
}

bool RunReport::Stopping() const { return Interrupted() || OutputFailed(); }

std::string RunReport::Unread() const {
    return Interrupted() ? "; interrupted, " + Counted(_total - _done, "image", "images") + " not read" : "";
}

int RunReport::End() {
    ClearProgress();
    // The output's last line before the line that tells of the interruption,
    // where both go to one file.
    EndOutput();
    if (Interrupted()) {
        const std::string line =
            "quenlow: interrupted after " + std::to_string(_done) + " of " + std::to_string(_total) + " images\n";
        std::fputs(line.c_str(), stderr);
        return InterruptedStatus();
    }
    return _failed ? 1 : 0;
}

void RunReport::ClearProgress() {
    if (_shownLength == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(_shownLength), "");
    std::fflush(stderr);
    _shownLength = 0;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool EndOutput() {
    static bool told = false;
    if (FlushOutput()) return true;
    if (!OutputClosed() && !told) std::fprintf(stderr, "quenlow: cannot write the output: %s\n", OutputFailure().c_str());
    told = true;
    return false;
}
