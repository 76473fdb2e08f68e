#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_bytes.h"

// The bytes a reader of boxes or elements looks at, from the first chunk or
// else fetched from the file a block at a time: the headers that lie near each
// other beyond the chunk cost one read between them, and the media data that
// the reader seeks over costs none.
class BlockCache {
public:
    static constexpr std::size_t kBlockSize = 4096;

    // fileSize: the file's length, as bytes.FileSize gives it.
    BlockCache(FileBytes& bytes, std::uint64_t fileSize) : _bytes(bytes), _fileSize(fileSize) {}

    std::uint64_t FileSize() const { return _fileSize; }

    // Up to most bytes (at most kBlockSize) from offset, fewer where the file
    // ends: where they are, their count in got. nullptr when offset lies past
    // the end or the read fails.
    const unsigned char* At(std::uint64_t offset, std::size_t most, std::size_t& got);

private:
    FileBytes& _bytes;
    std::uint64_t _fileSize;
    std::vector<unsigned char> _block;
    std::uint64_t _blockStart = 0;
};
