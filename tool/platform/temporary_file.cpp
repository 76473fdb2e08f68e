#include "temporary_file.h"

#include <atomic>
#include <climits>
#include <string>

namespace {

// A run has at most 64 threads.
constexpr int kSlots = 64;
#if defined(_WIN32)
constexpr std::size_t kMostPath = 32768;
#else
constexpr std::size_t kMostPath = PATH_MAX;
#endif

using PathChar = std::filesystem::path::value_type;

enum State : int { kFree, kFilling, kArmed };

struct Slot {
    std::atomic<int> state{kFree};
    PathChar path[kMostPath];
};

Slot slots[kSlots];
// Set by the handler that ends the process: no file is made any more.
std::atomic<bool> ending{false};

// Between the file's name and the letters of its own: what tells a temporary
// file of ours from a user's file of a similar name.
const char kMarker[] = ".quenlow-";
constexpr std::size_t kOwnLetters = 6;

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::filesystem::path TemporaryTemplate(const std::filesystem::path& beside) {
    std::filesystem::path name = ".";
    name += beside.filename();
    name += kMarker;
    name += std::string(kOwnLetters, 'X');
    return beside.parent_path() / name;
}

bool IsTemporaryName(const std::filesystem::path& name) {
    const std::string text = name.u8string();
    const std::size_t marker = sizeof kMarker - 1;
    if (text.size() < 2 + marker + kOwnLetters || text[0] != '.') return false;
    const std::size_t own = text.size() - kOwnLetters;
    if (text.compare(own - marker, marker, kMarker) != 0) return false;
    for (std::size_t i = own; i < text.size(); ++i)
        if (!IsLetterOrDigit(text[i])) return false;
    return true;
}

int ClaimSlot(std::size_t pathLength) {
    if (pathLength >= kMostPath) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int free = kFree;
        if (slots[i].state.compare_exchange_strong(free, kFilling)) return i;
    }
    return -1;
}

void ArmSlot(int slot, const PathChar* path) {
    if (slot < 0) return;
    if (path) std::char_traits<PathChar>::copy(slots[slot].path, path, std::char_traits<PathChar>::length(path) + 1);
    slots[slot].state.store(path ? kArmed : kFree);
}

bool Ending() { return ending.load(); }

void RemoveTemporaries(void (*remove)(const PathChar* path), void (*wait)()) {
    ending.store(true);
    for (Slot& slot : slots) {
        while (slot.state.load() == kFilling) wait();
        if (slot.state.load() == kArmed) remove(slot.path);
    }
}

TemporaryFile::~TemporaryFile() {
    if (_slot >= 0) slots[_slot].state.store(kFree);
}
