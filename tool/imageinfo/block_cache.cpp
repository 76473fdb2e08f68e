/*
 * Serves bytes from the first chunk or from one cached block that a miss overwrites, so a pointer
 * from an earlier call may not outlast the next.
 */
#include "block_cache.h"

#include <algorithm>

const unsigned char* BlockCache::At(std::uint64_t offset, std::size_t most, std::size_t& got) {
    if (offset >= _fileSize) return nullptr;
    got = static_cast<std::size_t>(std::min<std::uint64_t>({most, kBlockSize, _fileSize - offset}));
    if (offset + got <= _bytes.Size()) return _bytes.Data() + offset;
    if (offset < _blockStart || offset + got > _blockStart + _block.size()) {
        // The block starts where it is asked for: readers go forward.
        _block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, _fileSize - offset)));
        // A failed read leaves the block empty, so that no later call takes its contents for file
        // data.
        if (!_bytes.ReadAt(offset, _block.size(), _block.data())) {
            _block.clear();
            return nullptr;
        }
        _blockStart = offset;
    }
    return _block.data() + (offset - _blockStart);
}
