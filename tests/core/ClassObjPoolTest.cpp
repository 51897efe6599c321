#include "core/ClassObjPool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct Counters {
    int inits = 0;
    int releases = 0;
    int disposes = 0;
    int destroyed = 0;
};
Counters g;

// Stands for a script replacement of OnInit or OnRelease that raises.
bool g_initRaises = false;
bool g_releaseRaises = false;

class Rec : public PooledClassObject {
public:
    ~Rec() override { ++g.destroyed; }
    void OnInit() override {
        ++g.inits;
        if (g_initRaises) throw std::runtime_error("init raised");
    }
    void OnRelease() override {
        ++g.releases;
        if (g_releaseRaises) throw std::runtime_error("release raised");
    }
    void Dispose() override { ++g.disposes; }
    int value = 0;
};

class Other : public PooledClassObject {
public:
    void OnInit() override {}
    void OnRelease() override {}
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassObjPoolBase::Dispose();
        g = {};
        g_initRaises = g_releaseRaises = false;
    }
    void TearDown() override {
        g_initRaises = g_releaseRaises = false;
        ClassObjPoolBase::Dispose();
    }
};

TEST_F(PoolTest, ReusesTheSameRecordWithANewUseSequence) {
    Rec* a = ClassObjPool<Rec>::Get();
    ClassObjPool<Rec>* pool = ClassObjPool<Rec>::instance;
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->m_CreateCount, 1u);
    const uint64_t first = a->usingSeq;
    EXPECT_GT(first, 0u);
    EXPECT_EQ(a->holder, pool);
    a->Release();
    EXPECT_EQ(a->usingSeq, 0u);
    Rec* b = ClassObjPool<Rec>::Get();
    EXPECT_EQ(b, a);
    EXPECT_GT(b->usingSeq, first);
    EXPECT_EQ(pool->reqSeq, 2u);
    EXPECT_EQ(pool->m_CreateCount, 1u);
    EXPECT_EQ(g.inits, 2);
    EXPECT_EQ(g.releases, 1);
    b->Release();
}

TEST_F(PoolTest, HandsBackRecordsFirstInFirstOut) {
    Rec* a = ClassObjPool<Rec>::Get();
    Rec* b = ClassObjPool<Rec>::Get();
    Rec* c = ClassObjPool<Rec>::Get();
    a->Release();
    b->Release();
    c->Release();
    EXPECT_EQ(ClassObjPool<Rec>::Get(), a);
    EXPECT_EQ(ClassObjPool<Rec>::Get(), b);
    EXPECT_EQ(ClassObjPool<Rec>::Get(), c);
    EXPECT_EQ(ClassObjPool<Rec>::instance->m_CreateCount, 3u);
    a->Release();
    b->Release();
    c->Release();
}

TEST_F(PoolTest, SecondReleaseIsIgnoredAndNeverQueuedTwice) {
    Rec* a = ClassObjPool<Rec>::Get();
    a->Release();
    a->Release();  // ignored: OnRelease does not run again, the queue holds it once
    EXPECT_EQ(g.releases, 1);
    EXPECT_EQ(ClassObjPool<Rec>::instance->pool.size(), 1u);
    ClassObjPool<Rec>::instance->Release(a);  // straight into the pool: ignored too
    EXPECT_EQ(ClassObjPool<Rec>::instance->pool.size(), 1u);

    Rec* x = ClassObjPool<Rec>::Get();
    Rec* y = ClassObjPool<Rec>::Get();
    EXPECT_NE(x, y);  // two users never share one record
    x->Release();
    y->Release();
}

TEST_F(PoolTest, ReleaseIntoAForeignPoolIsACastFailure) {
    Rec* a = ClassObjPool<Rec>::Get();
    Other* o = ClassObjPool<Other>::Get();
    EXPECT_THROW(ClassObjPool<Rec>::instance->Release(o), std::bad_cast);
    a->Release();
    o->Release();
}

TEST_F(PoolTest, RecordWithoutPoolOnlyRunsOnRelease) {
    Rec loose;
    loose.Release();
    loose.Release();
    EXPECT_EQ(g.releases, 2);
}

TEST_F(PoolTest, DisposeEmptiesEveryPoolAndStartsAfresh) {
    Rec* a = ClassObjPool<Rec>::Get();
    const uint64_t before = a->usingSeq;
    Rec* b = ClassObjPool<Rec>::Get();
    Other* o = ClassObjPool<Other>::Get();
    a->Release();
    b->Release();
    o->Release();
    EXPECT_EQ(ClassObjPoolBase::instanceList.size(), 2u);

    ClassObjPoolBase::Dispose();
    EXPECT_EQ(g.disposes, 2);  // once per resting record
    EXPECT_EQ(g.destroyed, 2);
    EXPECT_TRUE(ClassObjPoolBase::instanceList.empty());
    EXPECT_EQ(ClassObjPool<Rec>::instance, nullptr);

    Rec* fresh = ClassObjPool<Rec>::Get();
    // The pool starts afresh, its use numbers do not: one process-wide sequence.
    EXPECT_GT(fresh->usingSeq, before);
    EXPECT_EQ(ClassObjPool<Rec>::instance->reqSeq, 1u);
    EXPECT_EQ(ClassObjPool<Rec>::instance->m_CreateCount, 1u);
    fresh->Release();
}

TEST_F(PoolTest, RecordInUseDuringDisposeGoesToTheForgottenPool) {
    Rec* inUse = ClassObjPool<Rec>::Get();
    ClassObjPool<Rec>* old = ClassObjPool<Rec>::instance;
    ClassObjPoolBase::Dispose();
    EXPECT_EQ(inUse->holder, old);  // still names the old pool

    Rec* fresh = ClassObjPool<Rec>::Get();
    EXPECT_NE(fresh, inUse);
    inUse->Release();  // the forgotten pool takes it back and, now idle, frees itself with it
    EXPECT_EQ(g.destroyed, 1);
    EXPECT_EQ(g.releases, 1);
    Rec* again = ClassObjPool<Rec>::Get();
    EXPECT_EQ(ClassObjPool<Rec>::instance->m_CreateCount, 2u);  // made anew, not the old record
    fresh->Release();
    again->Release();
}

TEST_F(PoolTest, ARaisingOnInitLeavesTheRecordInItsPool) {
    Rec* a = ClassObjPool<Rec>::Get();
    a->Release();
    g_initRaises = true;
    EXPECT_THROW(ClassObjPool<Rec>::Get(), std::runtime_error);
    // Nothing handed out: the record rests in its pool again, ready for the next take.
    EXPECT_EQ(a->usingSeq, 0u);
    EXPECT_EQ(ClassObjPool<Rec>::instance->pool.size(), 1u);
    EXPECT_THROW(ClassObjPool<Rec>::Get(), std::runtime_error);  // a fresh record the same way
    EXPECT_EQ(ClassObjPool<Rec>::instance->pool.size(), 1u);
    g_initRaises = false;
    EXPECT_EQ(ClassObjPool<Rec>::Get(), a);
    EXPECT_EQ(ClassObjPool<Rec>::instance->m_CreateCount, 1u);
    a->Release();
}

TEST_F(PoolTest, ARaisingOnReleaseStillGivesTheRecordBack) {
    Rec* a = ClassObjPool<Rec>::Get();
    g_releaseRaises = true;
    EXPECT_THROW(a->Release(), std::runtime_error);  // the error reaches the caller
    EXPECT_EQ(a->usingSeq, 0u);
    EXPECT_EQ(ClassObjPool<Rec>::instance->pool.size(), 1u);

    // A record out during a dispose: its raising release still lets the old pool free itself.
    g_releaseRaises = false;
    Rec* out = ClassObjPool<Rec>::Get();
    ClassObjPoolBase::Dispose();
    g.destroyed = 0;
    g_releaseRaises = true;
    EXPECT_THROW(out->Release(), std::runtime_error);
    EXPECT_EQ(g.destroyed, 1);
}

}  // namespace
