#pragma once

#include <algorithm>
#include <thread>

// How many threads work on a run's items at once, the calling thread among
// them.
struct Jobs {
    // The most threads a run starts, whether asked for or grown to.
    static constexpr unsigned kMostThreads = 64;

    unsigned threads = 1;
    // Whether the run adds threads while its items' work mostly waits (on a
    // slow disk or a network share), doubling them up to kMostThreads.
    bool growWhenWaiting = false;

    static Jobs Fixed(unsigned threads) { return {std::clamp(threads, 1u, kMostThreads), false}; }
    // One thread per core to start with, more while the work waits.
    static Jobs Automatic() { return {std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads), true}; }
};
