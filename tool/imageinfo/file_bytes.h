#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class InputFile;

// The most a reader fetches beyond the first chunk for one header: more
// means a damaged header, not a real one.
constexpr std::uint64_t kLargestHeader = 64 << 20;

// The bytes of one image file as the readers see them: the first chunk, read
// at once, and the open file for the rare header that lies beyond it. Built on
// bytes alone (no file), the bytes are the whole file.
class FileBytes {
public:
    // The whole file in memory.
    FileBytes(const unsigned char* data, std::size_t size);
    // The first chunk of an open file; complete when the read came up short.
    FileBytes(const unsigned char* data, std::size_t size, bool complete, InputFile& file);

    const unsigned char* Data() const { return _data; }
    std::size_t Size() const { return _size; }
    // Whether Data() holds the whole file.
    bool Complete() const { return _complete; }

    // The file's length; asked of the system only when the chunk is not all.
    bool FileSize(std::uint64_t& size);
    // Copies length bytes from offset, from the chunk or else from the file;
    // false when the file ends first.
    bool ReadAt(std::uint64_t offset, std::size_t length, unsigned char* out);
    // The bytes from the start up to end (at most kLargestHeader), read from
    // the file if need be.
    bool Prefix(std::uint64_t end, std::vector<unsigned char>& out);
    // The whole file in memory: the chunk when it is all, else the file mapped; nullptr when it cannot be.
    const unsigned char* Whole(std::uint64_t& size);

private:
    const unsigned char* _data;
    std::size_t _size;
    bool _complete;
    InputFile* _file = nullptr;
};
