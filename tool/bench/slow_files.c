// A slow share, simulated: loaded with LD_PRELOAD, makes every open of a file
// under a folder, and every read of a file so opened, wait a fixed time first,
// as a photo library on a network share does.
//   LD_PRELOAD=libslow_files.so SLOW_FILES_UNDER=/folder SLOW_FILES_DELAY_US=1000 program...
// SLOW_FILES_UNDER defaults to every file, the delay to 1000 microseconds.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define TRACKED_DESCRIPTORS 65536

static atomic_uchar slow[TRACKED_DESCRIPTORS];

static const char* Under(void) {
    const char* under = getenv("SLOW_FILES_UNDER");
    return under ? under : "";
}

static void Wait(void) {
    const char* text = getenv("SLOW_FILES_DELAY_US");
    const long micros = text ? atol(text) : 1000;
    struct timespec left = {micros / 1000000, (micros % 1000000) * 1000};
    const int saved = errno;
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
    }
    errno = saved;
}

static int OpenedSlowly(int descriptor) {
    if (descriptor >= 0 && descriptor < TRACKED_DESCRIPTORS) atomic_store(&slow[descriptor], 1);
    return descriptor;
}

static int IsSlowPath(const char* path) { return strncmp(path, Under(), strlen(Under())) == 0; }

static int IsSlowDescriptor(int descriptor) {
    return descriptor >= 0 && descriptor < TRACKED_DESCRIPTORS && atomic_load(&slow[descriptor]);
}

static mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

#define OPEN_LIKE(name)                                                               \
    int name(const char* path, int flags, ...) {                                      \
        static int (*real)(const char*, int, mode_t);                                 \
        if (!real) real = (int (*)(const char*, int, mode_t))dlsym(RTLD_NEXT, #name); \
        va_list arguments;                                                            \
        va_start(arguments, flags);                                                   \
        const mode_t mode = ModeOf(flags, arguments);                                 \
        va_end(arguments);                                                            \
        if (!IsSlowPath(path)) return real(path, flags, mode);                        \
        Wait();                                                                       \
        return OpenedSlowly(real(path, flags, mode));                           \
    }

#define OPENAT_LIKE(name)                                                                       \
    int name(int folder, const char* path, int flags, ...) {                                    \
        static int (*real)(int, const char*, int, mode_t);                                      \
        if (!real) real = (int (*)(int, const char*, int, mode_t))dlsym(RTLD_NEXT, #name);      \
        va_list arguments;                                                                      \
        va_start(arguments, flags);                                                             \
        const mode_t mode = ModeOf(flags, arguments);                                           \
        va_end(arguments);                                                                      \
        if (!IsSlowPath(path)) return real(folder, path, flags, mode);                          \
        Wait();                                                                                 \
        return OpenedSlowly(real(folder, path, flags, mode));                             \
    }

OPEN_LIKE(open)
OPEN_LIKE(open64)
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

ssize_t read(int descriptor, void* buffer, size_t count) {
    static ssize_t (*real)(int, void*, size_t);
    if (!real) real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (IsSlowDescriptor(descriptor)) Wait();
    return real(descriptor, buffer, count);
}

#define PREAD_LIKE(name)                                                                   \
    ssize_t name(int descriptor, void* buffer, size_t count, off_t offset) {               \
        static ssize_t (*real)(int, void*, size_t, off_t);                                 \
        if (!real) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, #name);  \
        if (IsSlowDescriptor(descriptor)) Wait();                                          \
        return real(descriptor, buffer, count, offset);                                    \
    }

PREAD_LIKE(pread)
PREAD_LIKE(pread64)

int close(int descriptor) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    if (descriptor >= 0 && descriptor < TRACKED_DESCRIPTORS) atomic_store(&slow[descriptor], 0);
    return real(descriptor);
}
