#include "temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <utility>

#include "descriptor.h"
#include "interruption.h"

namespace {

// Set by StopOnInterruption: the first signal stops the run instead.
std::atomic<bool> stopRuns{false};
// The signal that asked the run to stop.
std::atomic<int> stopSignal{0};

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t Signals() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kSignals) ::sigaddset(&set, signal);
    return set;
}

// Only what is safe in a signal handler: atomics, unlink, sched_yield,
// sigaction, raise. A slot being filled belongs to another thread (this one
// does not block the signal), which is a few instructions from arming it or
// giving it up. The signal raised again, with the default action, ends the
// process once the handler returns.
void OnSignal(int signal) {
    int none = 0;
    if (stopRuns.load() && stopSignal.compare_exchange_strong(none, signal)) return;
    RemoveTemporaries([](const char* path) { ::unlink(path); }, [] { ::sched_yield(); });
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal : kSignals) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = OnSignal;
            action.sa_mask = Signals();
            // A read or write that the first signal comes into goes on.
            action.sa_flags = SA_RESTART;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// A new file of the template's name made and locked, tried again under another
// name while a cleaner holds the one made: it is about to remove it, or has.
int MakeLocked(std::string& path) {
    const std::string pattern = path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = pattern;
        Descriptor fd(::mkstemp(path.data()));
        if (fd.Get() < 0) return -1;
        const bool locked = ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
        // A file system without these locks has no cleaner that takes them either.
        if (!locked && errno != EWOULDBLOCK) return fd.Release();
        struct stat status;
        if (locked && (::fstat(fd.Get(), &status) != 0 || status.st_nlink > 0)) return fd.Release();
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void StopOnInterruption() {
    stopRuns.store(true);
    InstallHandlers();
}

bool Interrupted() { return stopSignal.load() != 0; }

int InterruptedStatus() { return 128 + stopSignal.load(); }

TemporaryFile::TemporaryFile(const std::filesystem::path& beside) {
    std::string path = TemporaryTemplate(beside).native();
    InstallHandlers();
    const sigset_t signals = Signals();
    sigset_t old;
    // Not while this thread fills its slot: the handler would wait for it for ever.
    ::pthread_sigmask(SIG_BLOCK, &signals, &old);
    _slot = ClaimSlot(path.size());
    int error = EINTR;
    if (!Ending()) {
        _descriptor = MakeLocked(path);
        error = errno;
    }
    ArmSlot(_slot, _descriptor >= 0 ? path.c_str() : nullptr);
    if (_descriptor < 0) _slot = -1;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    _path = std::move(path);
    errno = error;
}

std::vector<LeftTemporaryFile> RemoveLeftTemporaryFiles(const std::filesystem::path& folder, bool findOnly) {
    std::vector<LeftTemporaryFile> left;
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return left;
    const int at = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (!IsTemporaryName(name)) continue;
        // Not a link's file; a FIFO named like ours would keep the open waiting.
        Descriptor fd(::openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened, named;
        if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        // A writer holds its lock until its file has its name; and the name
        // must still be the file locked.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != opened.st_ino ||
            named.st_dev != opened.st_dev)
            continue;
        LeftTemporaryFile file{folder / name, {}};
        if (!findOnly && ::unlinkat(at, name, 0) != 0) file.error = std::error_code(errno, std::system_category());
        left.push_back(std::move(file));
    }
    ::closedir(listing);
    return left;
}
