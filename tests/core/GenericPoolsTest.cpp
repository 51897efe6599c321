/*
 * Exercises small generic containers and a thread wrapper through counts, return values and
 * callbacks. The expected numbers in the pool tests are running totals, so moving one Spawn or
 * Despawn changes the checks after it. ObjectPool and the name registry are handed raw pointers
 * whose targets the test owns, while ClassObjectPool takes records over by unique_ptr. The thread
 * test shares an atomic counter with the worker and ends the thread before that counter goes out
 * of scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CMapStrToIDMgr.h"
#include "core/CThread.h"
#include "core/ClassObjectPool.h"
#include "core/ObjectPool.h"
#include "core/Pair.h"

namespace {

struct Item {
    int n = 0;
};

TEST(ClassObjectPool, BoundedStackRefusesRecordsWhenFull) {
    ClassObjectPool<Item> bounded(2);
    EXPECT_EQ(bounded.Count(), 2);
    EXPECT_FALSE(bounded.Recycle(std::make_unique<Item>()));  // full before any Spawn
    EXPECT_FALSE(bounded.Recycle(nullptr));

    auto a = bounded.Spawn(false);
    auto b = bounded.Spawn(false);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(bounded.Spawn(false), nullptr);  // empty and not asked to create
    auto c = bounded.Spawn(true);
    EXPECT_NE(c, nullptr);
    EXPECT_TRUE(bounded.Recycle(std::move(a)));
    // Adds up as three successful spawns (a, b and the created c) less two returns: a, and the
    // record refused at the start. The null record and the failed Spawn do not count.
    EXPECT_EQ(bounded.NoRecycleCount(), 1);  // the refused early record counted as given back

    // A capacity of 0 means no upper limit, and such a pool starts empty.
    ClassObjectPool<Item> unbounded(0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(unbounded.Recycle(std::make_unique<Item>()));
    EXPECT_EQ(unbounded.Count(), 5);
}

TEST(ObjectPool, SpawnDespawnRelease) {
    int created = 0, spawned = 0, despawned = 0, destroyed = 0;
    // Owns the items, because the pool holds only raw pointers. Declared before the pool so that
    // it is destroyed after it.
    std::vector<std::unique_ptr<Item>> store;
    ObjectPool<std::string, Item*> pool(
        "k",
        [&](const std::string&) {
            ++created;
            store.push_back(std::make_unique<Item>());
            return store.back().get();
        },
        [&](Item* const&) { ++spawned; }, [&](Item* const&) { ++despawned; },
        [&](Item* const&) { ++destroyed; });
    Item* a = pool.Spawn();
    Item* b = pool.Spawn();
    EXPECT_EQ(pool.SpawnCount(), 2);
    pool.Despawn(a);
    EXPECT_EQ(pool.Spawn(), a);  // the last resting one comes back first
    Item stranger;
    pool.Despawn(&stranger);  // logged as an unknown object, accepted all the same
    EXPECT_EQ(pool.DespawnCount(), 1);
    // Release also despawns the two items still out, a and b, so despawned goes from 2 to 4. It
    // then destroys a, b and the stranger, which makes 3 although only 2 were created. The
    // stranger lives on the stack, so the destroy callback must not delete.
    pool.Release();
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(spawned, 3);
    EXPECT_EQ(despawned, 4);
    (void)b;

    ObjectPool<int, Item*> bare(1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.Spawn(), nullptr);
    EXPECT_EQ(bare.Count(), 0);
    Item kept;
    bare.Spawn();
    bare.Release(false);
    EXPECT_EQ(bare.Count(), 0);
    (void)kept;
}

TEST(Pair, EqualityAndHash) {
    Pair<std::string*, int*> nulls(nullptr, nullptr);
    Pair<std::string*, int*> nulls2(nullptr, nullptr);
    EXPECT_TRUE(nulls.Equals(nulls2));
    EXPECT_EQ(nulls.GetHashCode(), 0);
    // The cast gives the null a Pair pointer type, so this compares with an absent pair.
    EXPECT_FALSE(nulls.Equals(static_cast<const Pair<std::string*, int*>*>(nullptr)));
    EXPECT_FALSE(nulls.Equals(Pair<int, int>(0, 0)));

    Pair<int, int> p(3, 4);
    EXPECT_TRUE(p.Equals(Pair<int, int>(3, 4)));
    EXPECT_FALSE(p.Equals(Pair<int, int>(4, 3)));
    // The first hash is weighted by 37, so swapped values differ: where std::hash returns the int
    // itself, (3, 4) gives 115 and (4, 3) gives 151. Unsigned arithmetic lets large hashes wrap
    // without undefined behaviour.
    EXPECT_EQ(p.GetHashCode(),
              static_cast<int32_t>(uint32_t(std::hash<int>{}(3)) * 37u + uint32_t(std::hash<int>{}(4))));
}

TEST(CMapStrToIDMgr, NamesMatchIgnoringCase) {
    int x = 1, y = 2;
    CMapStrToIDMgr<int*> reg;
    int id = reg.Register("Name", &x);
    EXPECT_EQ(reg.GetDstByName("NAME"), &x);
    EXPECT_EQ(reg.Register("name", &y), id);  // same record replaced
    EXPECT_EQ(reg.GetSize(), 1);
    EXPECT_EQ(reg.GetDstBydwID(id), &y);
    EXPECT_EQ(reg.GetDstByName(""), nullptr);
    EXPECT_EQ(reg.GetDstByName(nullptr), nullptr);
    EXPECT_EQ(CMapStrToIDMgr<int*>::GenID(nullptr), -1);
    EXPECT_TRUE(reg.UnRegister("NaMe"));
    EXPECT_FALSE(reg.UnRegister("name"));
    EXPECT_EQ(reg.GetRecordSetByName("name"), nullptr);
}

void CountUp(void* p) {
    ++*static_cast<std::atomic<int>*>(p);
}

TEST(CThread, RunsOnceOrLoopsUntilEnded) {
    std::atomic<int> n{0};
    CThread once;
    EXPECT_FALSE(once.Begin(false));  // no function yet
    once.SetThreadFunc(&CountUp, &n);
    EXPECT_TRUE(once.Begin(false));
    // The counter is read straight after this, so End has to wait for the single run to finish.
    EXPECT_TRUE(once.End());
    EXPECT_EQ(n.load(), 1);
    EXPECT_TRUE(once.IsStop());

    std::atomic<int> m{0};
    CThread loop;
    EXPECT_EQ(loop.SetThreadPriority(1), 0);  // no thread
    loop.SetThreadFunc(&CountUp, &m);
    EXPECT_TRUE(loop.Begin(true, 2));
    EXPECT_EQ(loop.GetPriority(), CThread::Priority::Highest);
    EXPECT_FALSE(loop.Begin(true));  // already running
    while (m.load() < 3) std::this_thread::yield();
    // End is called on a paused loop on purpose: a pause must not keep the worker from stopping.
    loop.SetPause(true);
    EXPECT_TRUE(loop.IsPause());
    EXPECT_TRUE(loop.End());
    EXPECT_TRUE(loop.IsStop());
    EXPECT_FALSE(loop.IsWillStop());
}

}  // namespace
