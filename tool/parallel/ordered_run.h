#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "jobs.h"

// Works on items 0 .. count-1 on several threads and hands each item's result
// to the calling thread in item order, as a plain loop would: work(i) returns
// item i's result and runs on any of the threads, the calling thread among
// them, at the same time as other items' work; finish(i, result) runs on the
// calling thread only, strictly in order of i, and is where anything that must
// happen in order (output, counts, a decision that depends on earlier items)
// belongs. At most a fixed number of results wait for their turn, so memory
// does not grow with the number of items. With one thread nothing is started:
// each item is worked on and finished before the next.
//
// stop(), asked on the calling thread before each item is started there and
// whenever a result is waited for, ends the run early once it is true (an
// interruption, an output that cannot be written): no item is started any
// more, and every item started is worked on to its end and finished in order,
// so that the items finished are the first ones, each whole. Returns how many
// were finished.
//
// An exception from work(i) comes out of finish's turn for item i; one from
// finish ends the run (threads are stopped and joined) and comes out of here.
template <class Work, class Finish, class Stop>
std::size_t RunInOrder(std::size_t count, const Jobs& jobs, Work&& work, Finish&& finish, Stop&& stop);

// The shared state of one run; RunInOrder is its only user. Claiming an item,
// filing its result and taking it are atomic operations; the mutex serves
// only a thread that has nothing to do and sleeps, which on a busy machine
// costs it its turn on a core.
template <class Result>
class OrderedRun {
public:
    OrderedRun(std::size_t count, const Jobs& jobs)
        : _count(count), _jobs(jobs), _slots(new Slot[kWindow]) {}

    ~OrderedRun() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _roomFree.notify_all();
        for (std::thread& thread : _workers) thread.join();
    }

    OrderedRun(const OrderedRun&) = delete;
    OrderedRun& operator=(const OrderedRun&) = delete;

    // Results that may wait for their turn: enough that a thread held up (by
    // a slow file, or by the machine's other work) does not soon hold up the
    // others, few enough to stay small.
    static constexpr std::size_t kWindow = 1024;

    template <class Work, class Finish, class Stop>
    std::size_t Run(Work& work, Finish& finish, Stop& stop) {
        AddThreads(std::min<std::size_t>(_jobs.threads, _count) - 1, work);
        std::size_t end = _count;
        bool stopped = false;
        for (std::size_t item = 0; item < end;) {
            if (!stopped && stop()) {
                stopped = true;
                end = CloseClaims();
                continue;
            }
            Slot& slot = SlotOf(item);
            if (slot.ready.load(std::memory_order_acquire)) {
                std::optional<Result> result = std::move(slot.result);
                const std::exception_ptr failure = std::move(slot.failure);
                Time(slot.took, work);
                slot.result.reset();
                slot.failure = nullptr;
                slot.ready.store(false, std::memory_order_relaxed);
                // The slot is free for item + kWindow from here on.
                _nextFinish.store(++item);
                if (_workersWaiting.load() > 0) {
                    std::lock_guard<std::mutex> lock(_mutex);
                    _roomFree.notify_all();
                }
                if (failure) std::rethrow_exception(failure);
                finish(item - 1, std::move(*result));
            } else if (const std::optional<std::size_t> claimed = Claim()) {
                WorkOn(*claimed, work);
            } else {
                // Whatever is left is being worked on; the next result is not in.
                // A stop is asked for again after a while.
                std::unique_lock<std::mutex> lock(_mutex);
                _finisherWaiting.store(true);
                _resultReady.wait_for(lock, kStopLooks, [&] { return slot.ready.load(); });
                _finisherWaiting.store(false);
            }
        }
        return end;
    }

private:
    // The work of this many items, timed, decides whether to add threads.
    static constexpr std::size_t kTimedItems = 32;
    // An item whose work takes longer than this mostly waited: parsing a
    // header costs tens of microseconds.
    static constexpr std::chrono::microseconds kWaiting{250};

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        std::chrono::steady_clock::duration took{};
        std::atomic<bool> ready{false};
    };

    // How often a finisher that waits for a result asks whether to stop.
    static constexpr std::chrono::milliseconds kStopLooks{50};
    // _nextClaim once no item may be claimed any more.
    static constexpr std::size_t kClosed = std::numeric_limits<std::size_t>::max();

    Slot& SlotOf(std::size_t item) { return _slots[item % kWindow]; }

    // No item is claimed any more; the items claimed until now, which are the
    // first ones, are all worked on to their end. Returns their number.
    std::size_t CloseClaims() {
        const std::size_t claimed = _nextClaim.exchange(kClosed);
        std::lock_guard<std::mutex> lock(_mutex);
        _roomFree.notify_all();
        return std::min(claimed, _count);
    }

    // The next item to work on, unless all are taken, its slot still holds a
    // result waiting for its turn, or the run stops.
    std::optional<std::size_t> Claim() {
        std::size_t item = _nextClaim.load();
        do {
            if (item >= _count || item >= _nextFinish.load() + kWindow || _stop.load()) return std::nullopt;
        } while (!_nextClaim.compare_exchange_weak(item, item + 1));
        return item;
    }

    template <class Work>
    void WorkOn(std::size_t item, Work& work) {
        Slot& slot = SlotOf(item);
        const auto start = std::chrono::steady_clock::now();
        try {
            slot.result.emplace(work(item));
        } catch (...) {
            slot.failure = std::current_exception();
        }
        slot.took = std::chrono::steady_clock::now() - start;
        slot.ready.store(true);
        // The calling thread waits only for the next result to finish.
        if (_finisherWaiting.load() && item == _nextFinish.load()) {
            std::lock_guard<std::mutex> lock(_mutex);
            _resultReady.notify_one();
        }
    }

    // Counts a finished item's time to its work; after kTimedItems of them,
    // adds as many threads again if most of them mostly waited.
    template <class Work>
    void Time(std::chrono::steady_clock::duration took, Work& work) {
        if (!_jobs.growWhenWaiting || _threads >= Jobs::kMostThreads) return;
        _durations[_timed++] = took;
        if (_timed < kTimedItems) return;
        _timed = 0;
        const auto middle = _durations.begin() + kTimedItems / 2;
        std::nth_element(_durations.begin(), middle, _durations.end());
        if (*middle >= kWaiting) AddThreads(std::min<std::size_t>(_threads, Jobs::kMostThreads - _threads), work);
    }

    // On the calling thread. When the system refuses a thread, the run goes
    // on with those it has.
    template <class Work>
    void AddThreads(std::size_t added, Work& work) {
        try {
            for (std::size_t i = 0; i < added; ++i) {
                _workers.emplace_back([this, &work] { Worker(work); });
                ++_threads;
            }
        } catch (const std::system_error&) {
        }
    }

    template <class Work>
    void Worker(Work& work) {
        for (;;) {
            if (const std::optional<std::size_t> claimed = Claim()) {
                WorkOn(*claimed, work);
                continue;
            }
            if (_nextClaim.load() >= _count) return;
            // Every slot holds a result or an item being worked on.
            std::unique_lock<std::mutex> lock(_mutex);
            ++_workersWaiting;
            _roomFree.wait(lock, [&] {
                const std::size_t next = _nextClaim.load();
                return _stop || next >= _count || next < _nextFinish.load() + kWindow;
            });
            --_workersWaiting;
            if (_stop) return;
        }
    }

    const std::size_t _count;
    const Jobs _jobs;
    std::size_t _threads = 1;  // the calling thread and _workers; touched by the calling thread only
    std::vector<std::thread> _workers;
    const std::unique_ptr<Slot[]> _slots;  // a ring: item i's result in slot i % kWindow
    std::atomic<std::size_t> _nextClaim{0};
    std::atomic<std::size_t> _nextFinish{0};
    // A thread that finds nothing to do sleeps; who might wake it looks at
    // these first, so that a thread that never sleeps never takes the mutex.
    std::atomic<unsigned> _workersWaiting{0};
    std::atomic<bool> _finisherWaiting{false};
    std::mutex _mutex;
    std::condition_variable _resultReady;  // the next result to finish is in
    std::condition_variable _roomFree;     // a slot is free again
    std::atomic<bool> _stop{false};        // set with the mutex held, for the sleepers
    std::array<std::chrono::steady_clock::duration, kTimedItems> _durations{};  // calling thread only
    std::size_t _timed = 0;
};

template <class Work, class Finish, class Stop>
std::size_t RunInOrder(std::size_t count, const Jobs& jobs, Work&& work, Finish&& finish, Stop&& stop) {
    if ((jobs.threads <= 1 && !jobs.growWhenWaiting) || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (stop()) return i;
            finish(i, work(i));
        }
        return count;
    }
    using Result = std::decay_t<std::invoke_result_t<Work&, std::size_t>>;
    OrderedRun<Result> run(count, jobs);
    return run.Run(work, finish, stop);
}
