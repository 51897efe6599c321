// The catalogue: every entry names a known message type, and the list builders keep the
// header length to the entries in use.
#include <gtest/gtest.h>

#include <set>

#include "net/MsgCatalogue.h"
#include "net/MsgCatalogueLists.h"

namespace {

TEST(RecordsCatalogue, EntriesAreConsistent) {
    std::set<std::string_view> names;
    for (const auto& e : MsgCatalogue::Entries()) {
        EXPECT_TRUE(names.insert(e.className).second) << e.className;
        EXPECT_FALSE(e.fields.empty()) << e.className;
        EXPECT_TRUE(e.type >= 0 && e.type <= 65535) << e.className;
    }
    const auto* kick = MsgCatalogue::Find("Msg_KickClient");
    ASSERT_TRUE(kick);
    EXPECT_EQ(kick->type, MSG_KICKCLIENT);
    EXPECT_EQ(kick->typeName, "MSG_KICKCLIENT");
    const auto* ack = MsgCatalogue::Find("MsgAckFirstTip");
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->type, 1190);
    EXPECT_FALSE(MsgCatalogue::Find("MsgNothing"));
}

TEST(RecordsCatalogue, ListBuildersCountTheEntriesInUse) {
    MsgAllNpcOnTheMap npcs;
    EXPECT_EQ(npcs.GetType(), MSG_ALLNPCONTHEMAP);
    EXPECT_EQ(npcs.GetLength(), 11u + 2 + 256 * 36);
    SNpcInfo info;
    info.szName = FixedText("guard", 16);
    EXPECT_TRUE(npcs.AddNpc(info));
    EXPECT_EQ(npcs.GetLength(), 11u + 2 + 36);
    for (int i = 1; i < 256; ++i) ASSERT_TRUE(npcs.AddNpc(info));
    EXPECT_FALSE(npcs.AddNpc(info));  // full: nothing changes
    EXPECT_EQ(npcs.wNpcCount, 256);
    EXPECT_EQ(npcs.GetLength(), 11u + 2 + 256 * 36);

    MsgItemChangeInfo items;  // an item entry packs to 7 bytes (a bool counts 4)
    EXPECT_EQ(items.GetLength(), 11u + 2);
    EXPECT_TRUE(items.AddItem(SItemInfo{}));
    EXPECT_EQ(items.GetLength(), 11u + 2 + 7);

    MsgR2CFriendList friends;
    EXPECT_EQ(friends.GetLength(), 11u + 4 + 200 * 142);
    friends.AddFriend(5, 60, 1);
    EXPECT_EQ(friends.GetLength(), 11u + 4 + 142);
    EXPECT_EQ(friends.arr[0].state, 1);

    MsgR2CFriendReqList reqs;
    reqs.AddReq(9, 1, "hi");
    EXPECT_EQ(reqs.GetLength(), 11u + 2 + 136);
    EXPECT_EQ((*reqs.arr[0].greeting)[1], 'i');

    MsgReqSendHistoryCash cash;
    const uint32_t full = cash.GetLength();
    EXPECT_EQ(full, 11u + 12 + 129 + 513 + 1 + 800);
    EXPECT_TRUE(cash.AddRecharge(1, 2));
    EXPECT_EQ(cash.GetLength(), full);  // the builder leaves the length alone
    cash.CalculateLength();
    EXPECT_EQ(cash.GetLength(), full - 8 * 99);

    MsgDebugPlayerMoveList debug;
    EXPECT_EQ(debug.GetLength(), 0u);
    debug.stSize = 3;
    debug.CaluLength();
    EXPECT_EQ(debug.GetLength(), 11u + 5 + 3 * 4);
}

}  // namespace

