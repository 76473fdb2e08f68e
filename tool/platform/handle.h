#pragma once

#include <windows.h>

#include <filesystem>

// A handle, closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : _handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return _handle; }
    bool Valid() const { return _handle != INVALID_HANDLE_VALUE; }
    bool Close() {
        const bool closed = !Valid() || CloseHandle(_handle);
        _handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE _handle;
};

// The path of an open file's own name: through a link, the file it leads to. Wine shows a Unix symbolic link
// as a plain file, and replacing it by its name would put a file in the link's place. Empty when the file
// system gives none, GetLastError() saying why.
std::filesystem::path FinalPath(HANDLE file);
