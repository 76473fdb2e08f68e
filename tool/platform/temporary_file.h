#pragma once

#include <string>

// A temporary file, made as mkstemp makes it, that is removed when the
// process is interrupted (SIGINT, SIGTERM or SIGHUP) while this object lives;
// the signal then ends the process as it would have. So Ctrl-C in the middle
// of a write leaves no temporary file beside the user's files, and the old
// file stays whole. Each thread holds one at a time, as many at once as a run
// has threads. A signal that the process ignores (nohup) stays ignored.
class TemporaryFile {
public:
    // pathTemplate: ends in XXXXXX, which becomes the file's own name.
    explicit TemporaryFile(std::string pathTemplate);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The open file, for the caller to close; -1 when it could not be made,
    // with errno saying why.
    int Descriptor() const { return _descriptor; }
    const std::string& Path() const { return _path; }

private:
    std::string _path;
    int _descriptor = -1;
    int _slot = -1;  // none when the path is too long to keep: the file is then not removed
};
