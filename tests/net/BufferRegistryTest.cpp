#include <gtest/gtest.h>

#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/Msg.h"
#include "net/ReadSteamBuff.h"
#include "net/WriteSteamBuff.h"

namespace {

class Registry : public ::testing::Test {
protected:
    void SetUp() override { ByteStreamBuff::ClearAllByteSteamBuff(); }
    void TearDown() override {
        ByteStreamBuff::ClearAllByteSteamBuff();
        CharacterManager::SetRoleID(0);
    }
};

TEST_F(Registry, IdsStartAtOneRiseAndWrapBelowTheLimit) {
    WriteSteamBuff* a = ByteStreamBuff::CreateByteStreamBuff();
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff();
    EXPECT_EQ(a->globalID, 1u);
    EXPECT_EQ(b->globalID, 2u);
    EXPECT_EQ(ByteStreamBuff::GetByteStreamBuff(1), a);
    a->Close();
    EXPECT_EQ(ByteStreamBuff::GetByteStreamBuff(1), nullptr);
    // Rising from the last id, not the lowest free one.
    WriteSteamBuff* c = ByteStreamBuff::CreateByteStreamBuff();
    EXPECT_EQ(c->globalID, 3u);
    c->Close();
    // Walk up to the limit: the last id is 65,534, then the search wraps, skipping 2 (in use).
    std::vector<ByteStreamBuff*> held;
    for (uint32_t id = 4; id <= 65534; ++id) held.push_back(ByteStreamBuff::CreateByteStreamBuff());
    EXPECT_EQ(held.back()->globalID, 65534u);
    WriteSteamBuff* wrapped = ByteStreamBuff::CreateByteStreamBuff();
    EXPECT_EQ(wrapped->globalID, 1u);
    WriteSteamBuff* next = ByteStreamBuff::CreateByteStreamBuff();
    EXPECT_EQ(next->globalID, 3u);
    // Every id in use: the buffer still works, unregistered.
    WriteSteamBuff* none = ByteStreamBuff::CreateByteStreamBuff();
    EXPECT_EQ(none->globalID, 0u);
    none->AddUInt8(1);
    none->Close();
    for (auto* h : held) h->Close();
    wrapped->Close();
    next->Close();
    b->Close();
    EXPECT_EQ(ByteStreamBuff::RegisteredCount(), 0u);
}

TEST_F(Registry, PooledBuffersComeBackClean) {
    // Take every resting reader out, so the next take must hand back the one closed below.
    std::vector<ReadSteamBuff*> resting;
    while (ReadSteamBuff::PoolSize() > 0) resting.push_back(ReadSteamBuff::Get());
    ReadSteamBuff* r = ByteStreamBuff::CreateReadStreamBuff(MakeBytes({1, 2}));
    r->SetID(42);
    r->SetType(7);
    r->SetLineID(3);
    r->protodata = std::shared_ptr<google::protobuf::MessageLite>();
    r->Read_Byte();
    r->Close();
    ReadSteamBuff* again = ReadSteamBuff::Get();
    EXPECT_EQ(again, r);  // the pool hands back the record that rested longest
    EXPECT_EQ(again->globalID, 0u);
    EXPECT_EQ(again->GetID(), 0u);
    EXPECT_EQ(again->GetMsgType(), 0);
    EXPECT_EQ(again->GetLineID(), 0);
    EXPECT_EQ(again->GetDataCount(), 0);
    EXPECT_EQ(again->Read_Byte(), 0);
    again->Close();
    for (auto* b : resting) b->Close();
}

TEST_F(Registry, SecondCloseIsHarmless) {
    ReadSteamBuff* r = ByteStreamBuff::CreateReadStreamBuff(MakeBytes({1}));
    size_t before = ReadSteamBuff::PoolSize();
    r->Close();
    r->Close();
    EXPECT_EQ(ReadSteamBuff::PoolSize(), before + 1);
    // Two takes must give two different buffers.
    ReadSteamBuff* x = ReadSteamBuff::Get();
    ReadSteamBuff* y = ReadSteamBuff::Get();
    EXPECT_NE(x, y);
    x->Close();
    y->Close();
    // The id is free again and no other buffer lost its registration.
    WriteSteamBuff* w = ByteStreamBuff::CreateByteStreamBuff();
    EXPECT_NE(w->globalID, 0u);
    EXPECT_EQ(ByteStreamBuff::GetByteStreamBuff(w->globalID), w);
    w->Close();
}

TEST_F(Registry, HeaderAccessorsAndRoleStamp) {
    ReadSteamBuff direct;
    EXPECT_EQ(direct.GetID(), 0u);
    EXPECT_EQ(direct.msg, nullptr);  // reading does not create a header
    CharacterManager::SetRoleID(77);
    WriteSteamBuff* w = ByteStreamBuff::CreateByteStreamBuff(1012);
    CharacterManager::SetRoleID(78);
    EXPECT_EQ(w->GetMsgType(), 1012);
    EXPECT_EQ(w->GetID(), 77u);
    EXPECT_EQ(w->GetLineID(), 0);
    w->Close();
    Bytes b = {1, 2, 3};
    EXPECT_EQ(ByteStreamBuff::flip(b), (Bytes{3, 2, 1}));
}

TEST_F(Registry, ClearAllRestartsIdsAndLeavesBuffersAlone) {
    WriteSteamBuff* a = ByteStreamBuff::CreateByteStreamBuff();
    a->AddUInt8(5);
    ByteStreamBuff::ClearAllByteSteamBuff();
    EXPECT_EQ(ByteStreamBuff::GetByteStreamBuff(a->globalID), nullptr);
    EXPECT_EQ(*a->ToArray(), (Bytes{5}));
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff();
    EXPECT_EQ(b->globalID, 1u);
    a->Close();  // its old id now belongs to b: b keeps it
    EXPECT_EQ(ByteStreamBuff::GetByteStreamBuff(1), b);
    WriteSteamBuff* c = ByteStreamBuff::CreateByteStreamBuff();
    EXPECT_EQ(c->globalID, 2u);
    b->Close();
    c->Close();
}

TEST(MsgRecord, NewHeaderIsZeroAndDynamicRecordHasItsBody) {
    Msg m;
    EXPECT_EQ(m.header.uLength, 0u);
    EXPECT_EQ(m.header.uID, 0u);
    EXPECT_EQ(m.GetType(), 0);
    EXPECT_EQ(m.header.uLine, 0);
    EXPECT_EQ(MsgHeader::Size, 11);
    MsgDynamic d(1022);
    EXPECT_EQ(d.GetType(), 1022);
    EXPECT_EQ(d.GetLength(), 11u);
    EXPECT_EQ(d.header.uLine, 0);
    EXPECT_EQ(d.szBuffer->size(), 65536u);
}

}  // namespace
