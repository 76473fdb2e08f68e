#pragma once

#include <unistd.h>

// A file descriptor, closed when it goes out of scope unless released.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return _fd; }
    int Release() {
        const int fd = _fd;
        _fd = -1;
        return fd;
    }

private:
    int _fd;
};
