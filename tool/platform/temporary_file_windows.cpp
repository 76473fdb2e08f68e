#include "temporary_file.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>

#include "interruption.h"

namespace {

// The system ends the process 5 seconds after the console closed; a run has
// this long to end its writes and its output.
constexpr DWORD kClosingWait = 4000;

// Set by StopOnInterruption: the first event stops the run instead.
std::atomic<bool> stopRuns{false};
std::atomic<bool> stopAsked{false};

// Windows calls this on a thread of its own; returning TRUE lets the process
// go on, FALSE lets the next handler, the system's, end it.
BOOL WINAPI OnEvent(DWORD event) {
    bool asked = false;
    if (stopRuns.load() && stopAsked.compare_exchange_strong(asked, true)) {
        if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
        // The console is going: the process ends when this returns, or
        // sooner when the run has ended.
        Sleep(kClosingWait);
    }
    RemoveTemporaries([](const wchar_t* path) { DeleteFileW(path); }, [] { Sleep(0); });
    return FALSE;
}

void InstallHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] { SetConsoleCtrlHandler(OnEvent, TRUE); });
}

// The template's XXXXXX made a name of its own: six hex digits, tried again
// while the name is taken. While the handle is open, an open that shares
// nothing, a cleaner's, fails.
HANDLE Make(std::wstring& path) {
    static std::mutex lock;
    static std::mt19937 random{std::random_device{}()};
    const std::size_t at = path.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        {
            const std::lock_guard<std::mutex> held(lock);
            const unsigned value = random();
            for (std::size_t i = 0; i < 6; ++i) path[at + i] = L"0123456789abcdef"[value >> (4 * i) & 0xF];
        }
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

void StopOnInterruption() {
    stopRuns.store(true);
    InstallHandler();
}

bool Interrupted() { return stopAsked.load(); }

int InterruptedStatus() { return 130; }

TemporaryFile::TemporaryFile(const std::filesystem::path& beside) : _handle(INVALID_HANDLE_VALUE) {
    InstallHandler();
    std::wstring path = TemporaryTemplate(beside).native();
    _slot = ClaimSlot(path.size());
    DWORD error = ERROR_OPERATION_ABORTED;
    if (!Ending()) {
        _handle = Make(path);
        error = GetLastError();
    }
    ArmSlot(_slot, _handle != INVALID_HANDLE_VALUE ? path.c_str() : nullptr);
    if (_handle == INVALID_HANDLE_VALUE) _slot = -1;
    _path = std::move(path);
    SetLastError(error);
}

std::vector<LeftTemporaryFile> RemoveLeftTemporaryFiles(const std::filesystem::path& folder, bool findOnly) {
    std::vector<LeftTemporaryFile> left;
    const std::filesystem::path in = folder.empty() ? std::filesystem::path(L".") : folder;
    WIN32_FIND_DATAW entry;
    const HANDLE listing = FindFirstFileW((in / L"*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return left;
    do {
        const std::filesystem::path name(entry.cFileName);
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            !IsTemporaryName(name))
            continue;
        // Opened sharing nothing, which fails while any other handle is open:
        // a writer's. Deleted as it is closed, unless only found.
        const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (findOnly ? 0 : FILE_FLAG_DELETE_ON_CLOSE);
        const HANDLE file = CreateFileW((in / name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_NOT_FOUND) continue;
            left.push_back({folder / name, std::error_code(static_cast<int>(error), std::system_category())});
            continue;
        }
        CloseHandle(file);
        left.push_back({folder / name, {}});
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return left;
}
