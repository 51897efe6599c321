// The skill wrappers on a real connection: the receive thread decodes the payload before
// queueing, the handler finds the record on the buffer, and a payload that does not decode
// ends the connection like any other receive failure.
#include <gtest/gtest.h>

#include <atomic>

#include "core/Tool.h"
#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/MessageCenter.h"
#include "net/NetSettings.h"
#include "net/SocketManager.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/SkillMsg.pb.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/TestNetServer.h"

namespace {

using namespace std::chrono_literals;
using netserver::Frame;
using netserver::TestNetServer;

TEST(RecordsReceive, SkillPayloadsAreDecodedOnTheReceiveThread) {
    constexpr int kIndex = 6;  // a battle-side socket of its own
    NetSettings::ResetToDefaults();
    GameSocketManager::bNeedCheckConnectGate.store(false);
    auto socket = std::make_unique<SocketManager>(kIndex);
    socket->Init();
    std::vector<std::shared_ptr<google::protobuf::MessageLite>> got;
    int plain = 0;
    auto handler = Callback_NetMessage_Handle::FromOwner(&got, [&](ByteStreamBuff* b) {
        if (b->GetMsgType() == 100)
            ++plain;
        else
            got.push_back(b->protodata);
    });
    for (int t : {static_cast<int>(MSG_SKILL_REPLY), 100})
        MessageCenter::Instance()->addObsever(t, handler, kIndex);
    TestNetServer server(NetSettings::ScramblerStartByte());
    auto result = std::make_shared<std::atomic<int>>(0);
    socket->Connect("127.0.0.1", server.Port(), [result](int r) { result->store(r); });
    ASSERT_TRUE(nettest::WaitFor([&] { return result->load() != 0; }, 5s));
    ASSERT_EQ(result->load(), 1);
    ASSERT_TRUE(server.WaitForConnections(1, 5s));

    SkillMsg::SSkillReply reply;
    reply.set_uskillid(321);
    reply.add_vtargetpeople()->set_uplayerid(9);
    std::vector<uint8_t> payload = Tool::ProtoBuf_Serializer(reply);
    std::vector<uint8_t> body = {static_cast<uint8_t>(payload.size()), 0};
    body.insert(body.end(), payload.begin(), payload.end());
    server.Latest()->Send(Frame{44, MSG_SKILL_REPLY, 0, body});
    ASSERT_TRUE(nettest::PumpUntil([&] { return got.size() == 1; }));
    auto* decoded = dynamic_cast<SkillMsg::SSkillReply*>(got[0].get());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->uskillid(), 321u);
    EXPECT_EQ(decoded->vtargetpeople(0).uplayerid(), 9u);

    // Length 2, then a key whose value is missing: a decoding error, then the connection ends
    // and the frame behind it never arrives.
    server.Latest()->Send(Frame{44, MSG_SKILL_REPLY, 0, {0x02, 0x00, 0x08, 0x80}});
    server.Latest()->Send(Frame{1, 100, 0, {1}});
    EXPECT_TRUE(nettest::PumpUntil([&] { return !socket->IsConnceted(); }));
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(plain, 0);

    for (int t : {static_cast<int>(MSG_SKILL_REPLY), 100})
        MessageCenter::Instance()->removeObserver(t, handler, kIndex);
    socket->Close(false);
    nettest::WaitFor([&] { return !socket->IsConnceted(); });
    socket.reset();
    NetSettings::ResetToDefaults();
    ByteStreamBuff::ClearAllByteSteamBuff();
}

}  // namespace
