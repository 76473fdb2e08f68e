#include "temporary_file.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>

namespace {

// A slot per thread that writes: a run has at most 64 threads.
constexpr int kSlots = 64;
constexpr std::size_t kMostPath = 32768;

// A slot is filling from before its file is made until its path is in place;
// the handler, on a thread of its own, waits for it and reads the path of an
// armed slot only.
enum State : int { kFree, kFilling, kArmed };

struct Slot {
    std::atomic<int> state{kFree};
    wchar_t path[kMostPath];
};

Slot slots[kSlots];
// Set by the handler: no file is made any more.
std::atomic<bool> interrupted{false};

// Windows calls this on a thread of its own; returning FALSE lets the next
// handler, the system's, end the process.
BOOL WINAPI RemoveAndEnd(DWORD) {
    interrupted.store(true);
    for (Slot& slot : slots) {
        while (slot.state.load() == kFilling) Sleep(0);
        if (slot.state.load() == kArmed) DeleteFileW(slot.path);
    }
    return FALSE;
}

// The template's XXXXXX made a name of its own: eight hex digits, as mkstemp
// would, tried again while the name is taken.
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

TemporaryFile::TemporaryFile(std::filesystem::path pathTemplate) : _handle(INVALID_HANDLE_VALUE) {
    static std::once_flag installed;
    std::call_once(installed, [] { SetConsoleCtrlHandler(RemoveAndEnd, TRUE); });
    std::wstring path = pathTemplate.native();
    if (path.size() < kMostPath) {
        for (int i = 0; i < kSlots && _slot < 0; ++i) {
            int free = kFree;
            if (slots[i].state.compare_exchange_strong(free, kFilling)) _slot = i;
        }
    }
    DWORD error = ERROR_OPERATION_ABORTED;
    // Once the handler has looked at the slots, a file made would stay.
    if (!interrupted.load()) {
        _handle = Make(path);
        error = GetLastError();
    }
    if (_slot >= 0) {
        if (_handle != INVALID_HANDLE_VALUE) {
            path.copy(slots[_slot].path, path.size());
            slots[_slot].path[path.size()] = L'\0';
        }
        slots[_slot].state.store(_handle != INVALID_HANDLE_VALUE ? kArmed : kFree);
        if (_handle == INVALID_HANDLE_VALUE) _slot = -1;
    }
    _path = std::move(path);
    SetLastError(error);
}

TemporaryFile::~TemporaryFile() {
    if (_slot >= 0) slots[_slot].state.store(kFree);
}
