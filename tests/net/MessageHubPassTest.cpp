// The hub's main-thread pass: order, routing to native handlers and scripts, drops, errors.
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>

#include "battle/GameVideoManager.h"
#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/MessageCenter.h"
#include "net/NetSettings.h"
#include "net/ReadSteamBuff.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/TestNetServer.h"

namespace {

using namespace std::chrono_literals;

// Writes the total (body size plus 11), the id and the type into the header, low byte first. For
// type 1529 with id 0 and an empty body, h[0] is 11, h[8] is 0xF9 and h[9] is 0x05. The remaining
// header bytes stay zero.
sEvent_NetMessageData Event(int type, uint32_t id, std::vector<uint8_t> body) {
    sEvent_NetMessageData e;
    e._eventType = type;
    e._eventData = MakeBytes(std::move(body));
    FrameHead h{};
    uint32_t total = 11 + static_cast<uint32_t>(e._eventData->size());
    for (int i = 0; i < 4; ++i) h[i] = uint8_t(total >> (8 * i)), h[4 + i] = uint8_t(id >> (8 * i));
    h[8] = uint8_t(type), h[9] = uint8_t(type >> 8);
    e._headData = h;
    return e;
}

// Both sockets of the socket manager are connected to a loopback server, so the hub treats them
// as open; messages are posted the way the receive threads post them.
class HubPass : public ::testing::Test {
protected:
    // One server serves the whole suite. The settings are reset before the start byte is read, so
    // the server is built with the default value.
    static void SetUpTestSuite() {
        NetSettings::ResetToDefaults();
        server = new netserver::TestNetServer(NetSettings::ScramblerStartByte());
    }
    static void TearDownTestSuite() {
        GameSocketManager::Instance()->CloseAllSocket();
        delete server;
        server = nullptr;
    }

    // A connection left by the previous test is reused; only a closed one is made again, as after
    // the test that closes both. Connecting finishes in the background, hence the wait.
    void SetUp() override {
        gsm = GameSocketManager::Instance();
        for (int i : {0, 1}) {
            if (gsm->GetSocket(i)->IsConnceted()) continue;
            gsm->ConnectSocket(i, "127.0.0.1", server->Port(), nullptr);
            ASSERT_TRUE(nettest::WaitFor([&] { return gsm->GetSocket(i)->IsConnceted(); }));
        }
        gsm->AddLuaSocketID(nullptr, nullptr);
        // This pass runs before the test binds handlers, so leftovers reach none of them. Take
        // comes after it, to discard the script notices recorded so far.
        MessageCenter::Instance()->OnUpdate(0);  // drain anything left over
        scripts.Take();
    }

    // The handlers capture this fixture, which is destroyed after the test, so they must leave the
    // hub here. Resetting the replay switch and the script sets here also covers a test that stops
    // early at a failed assertion.
    void TearDown() override {
        for (auto& [type, index, h] : bound) MessageCenter::Instance()->removeObserver(type, h, index);
        bound.clear();
        Saroq::GameVideoManager::bDrive.store(false);
        gsm->AddLuaSocketID(nullptr, nullptr);
    }

    void Handle(int type, int index, std::string name, std::function<void(ByteStreamBuff*)> extra = nullptr) {
        // Every handler made here comes from the same lambda expression, so only the owner tells
        // them apart. The owner is a running number (1, 2, ...) used as a pointer value and never
        // dereferenced; without it, removing one handler could take another of the same list.
        auto h = Callback_NetMessage_Handle::FromOwner(
            reinterpret_cast<void*>(static_cast<intptr_t>(bound.size() + 1)),
            [this, name, extra](ByteStreamBuff* b) {
                // Logged before extra runs, so the entry exists even if extra throws or closes the
                // buffer. Type 100 with id 2 gives "gate:100:2".
                log.push_back(name + ":" + std::to_string(b->GetMsgType()) + ":" +
                              std::to_string(b->GetID()));
                if (extra) extra(b);
            });
        MessageCenter::Instance()->addObsever(type, h, index);
        bound.emplace_back(type, index, h);
    }

    static inline netserver::TestNetServer* server = nullptr;
    GameSocketManager* gsm = nullptr;
    nettest::Scripts scripts;
    // Kept in the order of the Handle calls; a test below picks its second handler by position.
    std::vector<std::tuple<int, int, Callback_NetMessage_Handle>> bound;
    std::vector<std::string> log;
};

TEST_F(HubPass, EventsThenGateThenBattleInArrivalOrder) {
    Handle(100, 0, "gate");
    Handle(100, 1, "battle");
    auto listener = Callback_GameLogic_Handle::FromOwner(this, [this](const std::any& d) {
        log.push_back("event:" + std::to_string(std::any_cast<int>(d)));
        if (std::any_cast<int>(d) == 1)  // queued by a listener: delivered in the same pass
            MessageCenter::Instance()->SendGameLogicEvent(eGameLogicEventType::ChangeModeTexture,
                                                          std::any(2));
    });
    MessageCenter::Instance()->addListener(eGameLogicEventType::ChangeModeTexture, listener);
    // Posted interleaved as battle 11, gate 1, battle 12, gate 2, with the events last. The pass
    // still runs the events first, then index 0, then index 1, each queue in its own order.
    MessageCenter::PostMessage(Event(100, 11, {}), 1);
    MessageCenter::PostMessage(Event(100, 1, {}), 0);
    MessageCenter::PostMessage(Event(100, 12, {}), 1);
    MessageCenter::PostMessage(Event(100, 2, {}), 0);
    MessageCenter::Instance()->SendGameLogicEvent(eGameLogicEventType::ChangeModeTexture, std::any(1));
    MessageCenter::Instance()->SendGameLogicEvent(eGameLogicEventType::UpdateDynamicCulling,
                                                  std::any(9));  // no listener
    MessageCenter::Instance()->OnUpdate(0);
    // TearDown only undoes what Handle registered, so this listener, which captures the fixture,
    // is removed by hand.
    MessageCenter::Instance()->removeListener(eGameLogicEventType::ChangeModeTexture, listener);
    EXPECT_EQ(log, (std::vector<std::string>{"event:1", "event:2", "gate:100:1", "gate:100:2",
                                             "battle:100:11", "battle:100:12"}));
}

TEST_F(HubPass, ReconnectReadyEndsThatSocketsShareOfThePass) {
    Handle(100, 0, "gate");
    Handle(100, 1, "battle");
    MessageCenter::PostMessage(Event(100, 1, {}), 0);
    // Type 1529 stops index 0 for this pass: message 2 behind it waits for the next one, while
    // index 1 still gets its message 3.
    MessageCenter::PostMessage(Event(1529, 0, {}), 0);
    MessageCenter::PostMessage(Event(100, 2, {}), 0);
    MessageCenter::PostMessage(Event(100, 3, {}), 1);
    MessageCenter::Instance()->OnUpdate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"gate:100:1", "battle:100:3"}));
    log.clear();
    MessageCenter::Instance()->OnUpdate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"gate:100:2"}));
}

TEST_F(HubPass, ScriptSetsSteerTheMessage) {
    Handle(200, 0, "native");
    Handle(201, 0, "native");
    Handle(202, 0, "native");
    // 200 is in both sets, 203 only in the first, 201 and 204 only in the second; 202 and 205 are
    // in neither.
    std::vector<int> first = {200, 203}, second = {200, 201, 204};
    gsm->AddLuaSocketID(&first, &second);
    // The scripts read the buffer by its id during the call.
    scripts.Run(R"(onTranspond = function(t, id)
        local v, hid = ByteStreamBuff_Extension.GetValues(id, 2, 1, 13)
        calls[#calls + 1] = 'read(' .. tostring(v) .. '/' .. tostring(hid) .. ')'
    end)");
    MessageCenter::PostMessage(Event(200, 5, {50}), 0);  // both sets: scripts only, once
    MessageCenter::PostMessage(Event(201, 6, {51}), 0);  // second set + handler: handler, then scripts
    MessageCenter::PostMessage(Event(202, 7, {52}), 0);  // handler only
    MessageCenter::PostMessage(Event(203, 8, {53}), 0);  // first set, no handler: scripts
    MessageCenter::PostMessage(Event(204, 9, {54}), 0);  // second set alone: dropped
    MessageCenter::PostMessage(Event(205, 9, {55}), 0);  // nothing: dropped
    MessageCenter::Instance()->OnUpdate(0);
    // 200 has a native handler too, but being in both sets it goes to the scripts alone.
    EXPECT_EQ(log, (std::vector<std::string>{"native:201:6", "native:202:7"}));
    // Each delivery leaves a transpond entry followed by what the callback read: the body byte and
    // the header id, so body 50 with id 5 gives read(50/5). 204 and 205 leave no trace.
    EXPECT_EQ(scripts.Take(),
              "transpond(200) read(50/5) transpond(201) read(51/6) transpond(203) read(53/8)");
    EXPECT_EQ(ByteStreamBuff::RegisteredCount(), 0u);  // every read buffer closed
}

TEST_F(HubPass, HandlersShareOneBufferAndAHandlerMayCloseIt) {
    std::vector<int> second = {300};
    gsm->AddLuaSocketID(nullptr, &second);
    // Takes the first body byte, 1, and so moves the read position for the next handler, which
    // then gets 2.
    Handle(300, 0, "a", [](ByteStreamBuff* b) { b->GetUInt8(); });
    Handle(300, 0, "b", [this](ByteStreamBuff* b) {
        log.push_back("b-reads:" + std::to_string(b->GetUInt8()));  // where "a" left it
        b->Close();
    });
    scripts.Run("onTranspond = function(t, id) calls[#calls + 1] = 'id(' .. id .. ')' end");
    MessageCenter::PostMessage(Event(300, 0, {1, 2}), 0);
    MessageCenter::Instance()->OnUpdate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:300:0", "b:300:0", "b-reads:2"}));
    EXPECT_EQ(scripts.Take(), "transpond(300) id(0)");  // closed by a handler: the scripts get id 0
    // The double close did not put the buffer into its pool twice.
    ReadSteamBuff* x = ReadSteamBuff::Get();
    // With the first buffer still out, a pool holding the same object twice could hand it out
    // again here.
    ReadSteamBuff* y = ReadSteamBuff::Get();
    EXPECT_NE(x, y);
    x->Close();
    y->Close();
}

// A dispatch calls the list as it stood when the message came up: a handler that removes a later
// handler and adds a new one changes the next message's calls, not this one's.
TEST_F(HubPass, AHandlerChangingItsListAffectsOnlyLaterMessages) {
    Handle(310, 0, "a", [this](ByteStreamBuff*) {
        // The entry for this call is already logged, so the size is 1 on the first message. On the
        // second it is 3 (a, b, a) and the handler leaves the list alone.
        if (log.size() > 1) return;  // first message only
        // Position 1 is "b", bound right after this handler.
        auto& [type, index, b] = bound[1];
        MessageCenter::Instance()->removeObserver(type, b, index);
        // Handle appends to bound, which may move its elements, so the references taken above must
        // not be used after this call.
        Handle(310, 0, "c");
    });
    Handle(310, 0, "b");
    MessageCenter::PostMessage(Event(310, 1, {}), 0);
    MessageCenter::PostMessage(Event(310, 2, {}), 0);
    MessageCenter::Instance()->OnUpdate(0);
    // "b" still runs for message 1 although it was removed during that message; "c" starts with
    // message 2.
    EXPECT_EQ(log, (std::vector<std::string>{"a:310:1", "b:310:1", "a:310:2", "c:310:2"}));
    EXPECT_EQ(MessageCenter::Instance()->GetNetMessageHandlers(0, 310).size(), 2u);
}

TEST_F(HubPass, ClosedSocketDropsExceptTheBattleSocketDuringAReplay) {
    Handle(100, 0, "gate");
    Handle(100, 1, "battle");
    gsm->CloseAllSocket();
    // The sockets may still report connected for a moment after the close, and a message handled
    // then would not be dropped.
    ASSERT_TRUE(nettest::WaitFor(
        [&] { return !gsm->GetSocket(0)->IsConnceted() && !gsm->GetSocket(1)->IsConnceted(); }));
    // With the switch on, index 1 is delivered although its socket is closed; index 0 is dropped
    // all the same.
    Saroq::GameVideoManager::bDrive.store(true);
    MessageCenter::PostMessage(Event(100, 1, {}), 0);
    MessageCenter::PostMessage(Event(100, 2, {}), 1);
    MessageCenter::Instance()->OnUpdate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"battle:100:2"}));
    Saroq::GameVideoManager::bDrive.store(false);
    log.clear();
    // The same closed socket with the switch off: now the message for index 1 is dropped too.
    MessageCenter::PostMessage(Event(100, 3, {}), 1);
    MessageCenter::Instance()->OnUpdate(0);
    EXPECT_TRUE(log.empty());
}

TEST_F(HubPass, AnErrorEndsThePassAndKeepsTheRestQueued) {
    Handle(100, 0, "gate", [](ByteStreamBuff* b) {
        // Only id 2 fails, so message 1 shows normal delivery and message 3 shows what happens to
        // the rest of the same queue.
        if (b->GetID() == 2) throw std::runtime_error("handler failed");
    });
    Handle(100, 1, "battle");
    MessageCenter::PostMessage(Event(100, 1, {}), 0);
    MessageCenter::PostMessage(Event(100, 2, {}), 0);
    MessageCenter::PostMessage(Event(100, 3, {}), 0);
    MessageCenter::PostMessage(Event(100, 4, {}), 1);
    // The exception reaches the caller of OnUpdate, and the pass stops before message 3 and before
    // the battle queue.
    EXPECT_THROW(MessageCenter::Instance()->OnUpdate(0), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"gate:100:1", "gate:100:2"}));
    EXPECT_EQ(ByteStreamBuff::RegisteredCount(), 0u);  // the failed message's buffer was closed
    // The hub lock was released: another thread can post.
    std::thread([] { MessageCenter::PostMessage(Event(100, 5, {}), 1); }).join();
    log.clear();
    MessageCenter::Instance()->OnUpdate(0);
    // Message 2 was already taken from its queue and does not come back. The other messages keep
    // their order, with 5, posted between the passes, behind 4.
    EXPECT_EQ(log, (std::vector<std::string>{"gate:100:3", "battle:100:4", "battle:100:5"}));
}

// The same for game-logic events: a raising listener loses its own event; the events queued after
// it, and those queued meanwhile by another thread, come in order at the next pass.
TEST_F(HubPass, ARaisingListenerKeepsTheLaterEventsInOrder) {
    auto listener = Callback_GameLogic_Handle::FromOwner(this, [this](const std::any& d) {
        const int n = std::any_cast<int>(d);
        log.push_back("event:" + std::to_string(n));
        // Thrown after the entry is logged, so event 2 shows up once: it was delivered and is not
        // repeated.
        if (n == 2) throw std::runtime_error("listener failed");
    });
    MessageCenter* hub = MessageCenter::Instance();
    hub->addListener(eGameLogicEventType::ChangeModeTexture, listener);
    for (int n : {1, 2, 3, 4}) hub->SendGameLogicEvent(eGameLogicEventType::ChangeModeTexture, std::any(n));
    // This pass delivers 1 and 2. Events 3 and 4 stay queued, and 5 must line up behind them, not
    // ahead.
    EXPECT_THROW(hub->OnUpdate(0), std::runtime_error);
    std::thread([hub] {
        hub->SendGameLogicEvent(eGameLogicEventType::ChangeModeTexture, std::any(5));
    }).join();
    hub->OnUpdate(0);
    hub->removeListener(eGameLogicEventType::ChangeModeTexture, listener);
    EXPECT_EQ(log, (std::vector<std::string>{"event:1", "event:2", "event:3", "event:4", "event:5"}));
}

TEST_F(HubPass, MessageWithoutHeaderBytesHasIdZeroAndUnknownIndexIsDropped) {
    Handle(100, 0, "gate");
    // Built by hand because Event would fill in the header. The type still comes from _eventType,
    // so the handler is found, and the id reads as 0.
    sEvent_NetMessageData e;
    e._eventType = 100;
    e._eventData = MakeBytes({});
    MessageCenter::PostMessage(std::move(e), 0);
    // 42 is not one of the sockets' indices; the post is harmless and nothing is delivered.
    MessageCenter::PostMessage(Event(100, 7, {}), 42);
    MessageCenter::Instance()->OnUpdate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"gate:100:0"}));
}

}  // namespace
