#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tool/parallel/ordered_run.h"

namespace {

constexpr std::size_t kItems = 5000;  // several times the window

// Work that sometimes takes a while, so that results come in out of order.
std::size_t Square(std::size_t i) {
    if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    return i * i;
}

TEST(OrderedRunTest, FinishesEveryItemInOrderWithFewResultsWaiting) {
    for (const Jobs jobs : {Jobs::Fixed(1), Jobs::Fixed(2), Jobs::Fixed(8), Jobs::Automatic()}) {
        std::atomic<std::size_t> waiting{0};
        std::size_t mostWaiting = 0;
        std::vector<std::size_t> finished;
        RunInOrder(
            kItems, jobs,
            [&](std::size_t i) {
                const std::size_t result = Square(i);
                ++waiting;
                return result;
            },
            [&](std::size_t i, std::size_t result) {
                mostWaiting = std::max<std::size_t>(mostWaiting, waiting--);
                EXPECT_EQ(result, i * i);
                finished.push_back(i);
            },
            [] { return false; });
        ASSERT_EQ(finished.size(), kItems) << jobs.threads;
        for (std::size_t i = 0; i < kItems; ++i) ASSERT_EQ(finished[i], i) << jobs.threads;
        // The window, and the result in its turn.
        EXPECT_LE(mostWaiting, OrderedRun<std::size_t>::kWindow + 1) << jobs.threads;
    }
}

// A failure comes out in its item's turn, after every earlier item and before
// any later one; the run then stops soon.
TEST(OrderedRunTest, FailuresComeOutInTheirTurnAndStopTheRun) {
    struct Case {
        bool inWork;
        std::size_t item;
    };
    for (const Case c : {Case{true, 0}, Case{true, 2500}, Case{false, 0}, Case{false, 2500}}) {
        for (const Jobs jobs : {Jobs::Fixed(1), Jobs::Fixed(8)}) {
            std::size_t finished = 0;
            std::atomic<std::size_t> worked{0};
            EXPECT_THROW(RunInOrder(
                             kItems, jobs,
                             [&](std::size_t i) {
                                 ++worked;
                                 if (c.inWork && i == c.item) throw std::runtime_error("work");
                                 return Square(i);
                             },
                             [&](std::size_t i, std::size_t) {
                                 EXPECT_EQ(i, finished);
                                 if (!c.inWork && i == c.item) throw std::runtime_error("finish");
                                 ++finished;
                             },
                             [] { return false; }),
                         std::runtime_error);
            EXPECT_EQ(finished, c.item);
            EXPECT_LE(worked.load(), c.item + 1 + OrderedRun<std::size_t>::kWindow + jobs.threads);
        }
    }
}

// A stop ends the run soon with the first items finished: every item whose
// work was started is finished, and no other.
TEST(OrderedRunTest, AStopFinishesEveryItemStartedAndNoOther) {
    for (const std::size_t stopAt : {std::size_t{0}, std::size_t{2500}}) {
        for (const Jobs jobs : {Jobs::Fixed(1), Jobs::Fixed(8), Jobs::Automatic()}) {
            bool stop = false;
            std::vector<std::atomic<bool>> worked(kItems);
            std::vector<std::size_t> finished;
            const std::size_t count = RunInOrder(
                kItems, jobs,
                [&](std::size_t i) {
                    worked[i] = true;
                    return Square(i);
                },
                [&](std::size_t i, std::size_t) {
                    finished.push_back(i);
                    stop = i == stopAt;
                },
                [&] { return stop; });
            EXPECT_EQ(count, finished.size());
            EXPECT_GT(count, stopAt);
            EXPECT_LT(count, kItems) << "the run did not stop";
            for (std::size_t i = 0; i < finished.size(); ++i) ASSERT_EQ(finished[i], i) << jobs.threads;
            for (std::size_t i = 0; i < kItems; ++i)
                ASSERT_EQ(worked[i].load(), i < count) << "item " << i << " of " << count << ", " << jobs.threads;
        }
    }
}

}  // namespace
