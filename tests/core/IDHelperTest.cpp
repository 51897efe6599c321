/*
 * Pins down how the id generator searches, wraps, fills up and frees. The search starts just after
 * the last id handed out, held in ID, skips ids in use and goes back to 1 at the limit, which is
 * itself never handed out. Zero means that no id was available. Some tests write ID directly to
 * place the search where they need it.
 */
#include "core/IDHelper.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

TEST(IDHelper, HandsOutRisingIdsFromTheLastOneNotTheLowestFree) {
    IDHelper ids;
    EXPECT_EQ(ids.GetID(), 1u);
    EXPECT_EQ(ids.GetID(), 2u);
    EXPECT_EQ(ids.GetID(), 3u);
    ids.UnRegister(2);
    EXPECT_EQ(ids.GetID(), 4u);
    EXPECT_EQ(ids.GetCount(), 3);
    ids.UnRegister(99);  // not in use: nothing happens
    EXPECT_EQ(ids.GetCount(), 3);
}

TEST(IDHelper, WrapsToOneSkippingIdsInUseAndNeverReachesTheLimit) {
    IDHelper ids(4);
    EXPECT_EQ(ids.GetID(), 1u);
    EXPECT_EQ(ids.GetID(), 2u);
    EXPECT_EQ(ids.GetID(), 3u);
    ids.UnRegister(2);
    EXPECT_EQ(ids.GetID(), 2u);  // passes 4, wraps, skips 1

    IDHelper timers(0x7FFF);
    uint32_t largest = 0;
    // 40000 rounds exceed the 32766 usable ids, so the search must wrap. Freeing each id at once
    // keeps the generator from filling up.
    for (int i = 0; i < 40000; ++i) {
        uint32_t id = timers.GetID();
        ASSERT_NE(id, 0u);
        largest = std::max(largest, id);
        timers.UnRegister(id);
    }
    EXPECT_EQ(largest, 32766u);
}

TEST(IDHelper, FullGeneratorAnswersZeroAndRecoversWhenAnIdIsFreed) {
    IDHelper ids(4);
    ids.GetID();
    ids.GetID();
    ids.GetID();
    EXPECT_EQ(ids.GetID(), 0u);  // 1..3 all in use: bounded, "none"
    EXPECT_EQ(ids.GetCount(), 3);
    ids.UnRegister(1);
    EXPECT_EQ(ids.GetID(), 1u);

    for (uint32_t limit : {0u, 1u}) {  // no id exists at all below these limits
        IDHelper none(limit);
        EXPECT_EQ(none.GetID(), 0u) << limit;
    }
}

TEST(IDHelper, ResetIdKeepsIdsInUseResetFreesThem) {
    IDHelper ids;
    ids.GetID();
    ids.GetID();
    // Only the search position goes back to the start; the marks for 1 and 2 stay, so the next
    // free id is 3.
    ids.ResetID();
    EXPECT_EQ(ids.GetID(), 3u);  // 1 and 2 still in use
    ids.Reset();
    EXPECT_EQ(ids.GetCount(), 0);
    EXPECT_EQ(ids.GetID(), 1u);
}

TEST(IDHelper, HasIdTreatsZeroAndOutOfRangeAsTaken) {
    IDHelper ids(10);
    ids.GetID();
    ids.GetID();
    EXPECT_TRUE(ids.HasID(0));
    EXPECT_TRUE(ids.HasID(1));
    EXPECT_FALSE(ids.HasID(5));
    // This query has a side effect: it sets ID to 0, so the next GetID begins at 1 and passes 1
    // and 2 before it answers 3.
    EXPECT_TRUE(ids.HasID(10));  // at the limit: taken, and the search restarts at 1
    EXPECT_EQ(ids.ID, 0u);
    EXPECT_EQ(ids.GetID(), 3u);
}

// Ids either side of the boundary between the generator's two kinds of storage behave alike.
TEST(IDHelper, IdsAroundOneMillionAreTrackedLikeSmallOnes) {
    IDHelper ids;  // unbounded
    // Five ids from here run from 1048574 to 1048578, two below 1048576 and three from it upwards.
    ids.ID = (1u << 20) - 3;
    std::vector<uint32_t> got;
    for (int i = 0; i < 5; ++i) got.push_back(ids.GetID());
    EXPECT_EQ(got, (std::vector<uint32_t>{(1u << 20) - 2, (1u << 20) - 1, 1u << 20, (1u << 20) + 1,
                                          (1u << 20) + 2}));
    EXPECT_EQ(ids.GetCount(), 5);
    for (uint32_t id : got) EXPECT_TRUE(ids.HasID(id));
    ids.UnRegister(got[1]);
    ids.UnRegister(got[3]);
    ids.UnRegister(got[3]);  // twice: ignored
    EXPECT_EQ(ids.GetCount(), 3);
    EXPECT_FALSE(ids.HasID(got[1]));
    EXPECT_FALSE(ids.HasID(got[3]));
    // The search resumes at got[0], which is in use, so it takes the freed got[1], then skips
    // got[2] and takes got[3].
    ids.ID = got[0] - 1;  // search again over the freed ids
    EXPECT_EQ(ids.GetID(), got[1]);
    EXPECT_EQ(ids.GetID(), got[3]);
    ids.Reset();
    EXPECT_EQ(ids.GetCount(), 0);
    EXPECT_FALSE(ids.HasID(got[4]));
}

TEST(IDHelper, ThreadsNeverGetTheSameIdFromOneGenerator) {
    // 4 threads of 5000 ids need 20000, well under this limit, so a duplicate or a zero cannot
    // come from wrapping or running full. Each thread fills its own inner vector, leaving the
    // generator as the only object they all change.
    IDHelper ids(0xFFFF);
    std::vector<std::vector<uint32_t>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) got[t].push_back(ids.GetID());
        });
    }
    for (auto& th : threads) th.join();
    std::set<uint32_t> all;
    for (auto& v : got) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), 20000u);
    EXPECT_EQ(all.count(0), 0u);
}

}  // namespace
