#include "temporary_file.h"

#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// A slot per thread that writes: a run has at most 64 threads.
constexpr int kSlots = 64;

// A slot is filling from before its file is made until its path is in place,
// with the signals blocked on the thread that fills it; the handler reads the
// path of an armed slot only.
enum State : int { kFree, kFilling, kArmed };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

Slot slots[kSlots];
// Set by the handler: no file is made any more.
std::atomic<bool> interrupted{false};

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t Signals() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kSignals) ::sigaddset(&set, signal);
    return set;
}

// Only what is safe in a signal handler: atomics, unlink, sched_yield. A
// slot being filled belongs to another thread (this one does not block the
// signal), which is a few instructions from arming it or giving it up. The
// handler was reset to the default on entry; the signal raised again ends the
// process once the handler returns.
void RemoveAndEnd(int signal) {
    interrupted.store(true);
    for (Slot& slot : slots) {
        while (slot.state.load() == kFilling) ::sched_yield();
        if (slot.state.load() == kArmed) ::unlink(slot.path);
    }
    ::raise(signal);
}

void InstallHandlers() {
    for (const int signal : kSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        action.sa_mask = Signals();
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

TemporaryFile::TemporaryFile(std::filesystem::path pathTemplate) {
    std::string path = pathTemplate.native();
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    const sigset_t signals = Signals();
    sigset_t old;
    ::pthread_sigmask(SIG_BLOCK, &signals, &old);
    if (path.size() < PATH_MAX) {
        for (int i = 0; i < kSlots && _slot < 0; ++i) {
            int free = kFree;
            if (slots[i].state.compare_exchange_strong(free, kFilling)) _slot = i;
        }
    }
    int error = EINTR;
    // Once the handler has looked at the slots, a file made would stay.
    if (!interrupted.load()) {
        _descriptor = ::mkstemp(path.data());
        error = errno;
    }
    if (_slot >= 0) {
        if (_descriptor >= 0) std::memcpy(slots[_slot].path, path.c_str(), path.size() + 1);
        slots[_slot].state.store(_descriptor >= 0 ? kArmed : kFree);
        if (_descriptor < 0) _slot = -1;
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    _path = std::move(path);
    errno = error;
}

TemporaryFile::~TemporaryFile() {
    if (_slot >= 0) slots[_slot].state.store(kFree);
}
