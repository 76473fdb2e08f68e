#pragma once

#include <filesystem>

// A temporary file, made as mkstemp makes it, that is removed when the
// process is interrupted (SIGINT, SIGTERM or SIGHUP; on Windows Ctrl-C,
// Ctrl-Break or the console closing) while this object lives; the process then
// ends as it would have. So Ctrl-C in the middle of a write leaves no
// temporary file beside the user's files, and the old file stays whole. Each
// thread holds one at a time, as many at once as a run has threads. A signal
// that the process ignores (nohup) stays ignored.
class TemporaryFile {
public:
    // pathTemplate: ends in XXXXXX, which becomes the file's own name.
    explicit TemporaryFile(std::filesystem::path pathTemplate);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

#if defined(_WIN32)
    // The open file (shared for deleting only), for the caller to close;
    // INVALID_HANDLE_VALUE when it could not be made, GetLastError() saying why.
    void* Handle() const { return _handle; }
#else
    // The open file, for the caller to close; -1 when it could not be made,
    // with errno saying why.
    int Descriptor() const { return _descriptor; }
#endif
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
#if defined(_WIN32)
    void* _handle;
#else
    int _descriptor = -1;
#endif
    int _slot = -1;  // none when the path is too long to keep: the file is then not removed
};
