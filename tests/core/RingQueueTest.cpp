/*
 * Checks RingQueue for first-in, first-out order, for storage that stops growing under a steady
 * load, and for letting go of an element as soon as it is popped. Plain integers reveal order, and
 * a shared pointer's use count reveals what the queue still holds.
 */
#include "core/RingQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Order survives growth while the live range wraps around the end of the storage.
TEST(RingQueue, KeepsArrivalOrderAcrossWrapAndGrowth) {
    RingQueue<int> q;
    int next = 0, expect = 0;
    for (int round = 0; round < 50; ++round) {
        // Round r pushes r + 3 and pops r + 1, a net gain of 2, so 100 elements are left after 50
        // rounds. The front keeps moving while the queue grows.
        for (int i = 0; i < round + 3; ++i) q.push_back(next++);
        for (int i = 0; i < round + 1; ++i) {
            ASSERT_EQ(q.front(), expect++);
            q.pop_front();
        }
    }
    EXPECT_EQ(q.size(), static_cast<size_t>(next - expect));
    while (!q.empty()) {
        ASSERT_EQ(q.front(), expect++);
        q.pop_front();
    }
    EXPECT_EQ(expect, next);
}

TEST(RingQueue, SteadyStreamKeepsItsStorageAndPopReleasesAtOnce) {
    RingQueue<std::shared_ptr<std::string>> q;
    auto held = std::make_shared<std::string>("body");
    for (int i = 0; i < 10; ++i) q.push_back(held);
    // Each step below briefly holds 11 elements, so the storage after ten pushes must already have
    // room for one more.
    const size_t cap = q.capacity();
    for (int i = 0; i < 10'000; ++i) {
        q.push_back(held);
        q.pop_front();
    }
    EXPECT_EQ(q.capacity(), cap);
    // Ten queued copies plus held itself.
    EXPECT_EQ(held.use_count(), 11);  // popped slots hold nothing
    q.clear();
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
