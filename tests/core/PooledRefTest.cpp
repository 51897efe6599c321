// Checked references to pooled records: one use of a record, null from its release on, through
// any reuse of the record, after its pool freed it, and across pools made anew.
#include "core/PooledRef.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/ClassObjPool.h"

namespace {

class Item : public PooledClassObject {
public:
    void OnInit() override { value = 0; }
    void OnRelease() override {}
    int value = 0;
};

class PooledRefTest : public ::testing::Test {
protected:
    void SetUp() override { ClassObjPoolBase::Dispose(); }
    void TearDown() override { ClassObjPoolBase::Dispose(); }
};

TEST_F(PooledRefTest, NamesOneUseOfTheRecord) {
    Item* a = ClassObjPool<Item>::Get();
    PooledRef<Item> ref(a);
    PooledRef<Item> copy = ref;
    EXPECT_EQ(ref.get(), a);
    EXPECT_TRUE(copy == ref);
    a->Release();
    EXPECT_EQ(ref.get(), nullptr);
    Item* b = ClassObjPool<Item>::Get();
    ASSERT_EQ(b, a);  // the same record, another use
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    PooledRef<Item> now(b);
    EXPECT_EQ(now.get(), b);
    EXPECT_FALSE(now == ref);
    b->Release();
    // A resting record has no use to name.
    EXPECT_EQ(PooledRef<Item>(b).get(), nullptr);
}

TEST_F(PooledRefTest, ReadsNullOnceThePoolFreedTheRecord) {
    Item* a = ClassObjPool<Item>::Get();
    PooledRef<Item> ref(a);
    a->Release();
    const uint32_t live = PooledSlots::liveCount();
    ClassObjPoolBase::Dispose();  // the record is deleted: its slot goes with it
    EXPECT_EQ(PooledSlots::liveCount(), live - 1);
    EXPECT_EQ(ref.get(), nullptr);
    // Records of the new pool, at whatever address, never match the old reference.
    for (int i = 0; i < 8; ++i) {
        Item* n = ClassObjPool<Item>::Get();
        PooledRef<Item> r(n);
        EXPECT_EQ(ref.get(), nullptr);
        n->Release();
    }
}

TEST_F(PooledRefTest, ARecordMadeWithoutAPoolIsNamedWhileItExists) {
    auto loose = std::make_unique<Item>();
    PooledRef<Item> ref(loose.get());
    EXPECT_EQ(ref.get(), loose.get());
    loose->Release();  // no pool: only OnRelease runs, the record is still there
    EXPECT_EQ(ref.get(), loose.get());
    loose.reset();
    EXPECT_EQ(ref.get(), nullptr);
}

}  // namespace
