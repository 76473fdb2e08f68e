#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <vector>

// A temporary file beside a file that is to be replaced, in the same folder:
// named .NAME.quenlow-XXXXXX (NAME the file's name, XXXXXX six letters and
// digits of its own), made as mkstemp makes a file, and held while it is
// written in a way that tells a living writer from a dead one: on Linux an
// advisory lock (flock) on its descriptor, on Windows its handle's share mode.
// It is removed when the process is ended at once (interruption.h) while this
// object lives, so that Ctrl-C in the middle of a write leaves no temporary
// file and the old file whole. A crash or kill -9 leaves it unheld, for
// RemoveLeftTemporaryFiles. Each thread holds one at a time, as many at once
// as a run has threads.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

#if defined(_WIN32)
    // The open file (shared for deleting only), for the caller to close,
    // after renaming it where it can: the file is held while it is open.
    // INVALID_HANDLE_VALUE when it could not be made, GetLastError() saying why.
    void* Handle() const { return _handle; }
#else
    // The open file, for the caller to close after renaming it: the lock is
    // the descriptor's. -1 when it could not be made, with errno saying why.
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

// A temporary file of ours that no process holds: left by a run that was
// killed or crashed.
struct LeftTemporaryFile {
    std::filesystem::path path;
    std::error_code error;  // why it could not be removed; none when it was
};

// The temporary files of ours in a folder that no process holds, in no
// particular order, each removed unless only asked to find them. Nothing else
// is touched: not a name without our marker, not a link, a folder or any other
// kind of file named like ours, not a file that a writer holds. A folder that
// cannot be read holds none.
std::vector<LeftTemporaryFile> RemoveLeftTemporaryFiles(const std::filesystem::path& folder, bool findOnly);

// For the two systems' sources: the template of the temporary file beside a
// file (its XXXXXX still to fill in), and whether a name is one of ours.
std::filesystem::path TemporaryTemplate(const std::filesystem::path& beside);
bool IsTemporaryName(const std::filesystem::path& name);

// For the two systems' sources: where the handler that ends the process finds
// the temporary files being written. A slot per thread that writes, claimed
// before its file is made and filling until its path is in place; the handler
// reads the path of an armed slot only. Lock-free atomics alone, for a signal
// handler.
//
// A slot claimed for a path of that length, or -1: too long to keep, or no
// slot free.
int ClaimSlot(std::size_t pathLength);
// The claimed slot armed with the path of the file made, or, with none made
// (null), free again. Nothing for -1.
void ArmSlot(int slot, const std::filesystem::path::value_type* path);
// Whether the handler has begun ending the process: a file made now would stay.
bool Ending();
// For the handler: no file is made any more, and each armed slot's file is
// removed, waiting (wait called in a loop) for any slot being filled.
void RemoveTemporaries(void (*remove)(const std::filesystem::path::value_type* path), void (*wait)());
