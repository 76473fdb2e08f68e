#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// What a run over images tells on stderr: one line per problem, naming what
// failed and why; for long runs a progress line, where stderr is a terminal of
// its own (not the one the results go to, where it would come between them);
// and a last line when the run was interrupted. Problems do not stop the run;
// they only decide its exit status. An interruption and an output that cannot
// be written stop it: Stopping().
class RunReport {
public:
    RunReport();
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    void Failed(const std::string& subject, const std::string& reason);

    // The images are known and the work on them begins: from here on the first
    // Ctrl-C stops the run instead of ending the process (interruption.h).
    void Begin(std::size_t total);
    // One more image handled.
    void Step();
    bool Stopping() const;
    // The end of the run's summary line: of an interrupted run, how many
    // images it left unread; else nothing.
    std::string Unread() const;

    // Clears the progress line and writes out stdout; for an interrupted run,
    // then says so on stderr. Returns the run's exit status: InterruptedStatus()
    // for an interrupted run, 1 when any problem was reported, else 0.
    int End();

private:
    void ClearProgress();

    bool _failed = false;
    bool _showProgress;
    std::size_t _total = 0;
    std::size_t _done = 0;
    std::size_t _shownLength = 0;
    std::chrono::steady_clock::time_point _start;
    std::chrono::steady_clock::time_point _lastShown;
};

// A count with its noun, as the summaries give them: "1 image", "2 images".
std::string Counted(std::size_t count, const char* one, const char* many);

// Writes out what standard output holds (standard_output.h). When it cannot be
// written, says so on stderr, once for the process, and returns false; a
// closed pipe, which also returns false, is quiet.
bool EndOutput();
