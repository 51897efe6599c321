/*
 * Exercises the hub's handler lists directly: when two handlers are equal, how adding and removing
 * work per socket index and message type, how MsgOperator binds a batch, and how the hub lock
 * orders threads. The fixture replaces the hub before a test runs and registers indices 0 and 1.
 * Handlers append their names to a shared log, and Fire walks a list by hand, so no message is
 * queued and no hub pass runs.
 */
#include "net/MessageCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/MsgOperator.h"

namespace {

// Shared by the whole file. The fixture clears it, but the Delegate test runs without the fixture
// and expects exactly one entry, so it needs the log empty when it starts.
std::vector<std::string> g_log;

struct Handler {
    std::string name;
    void On(ByteStreamBuff*) { g_log.push_back(name); }
    void Other(ByteStreamBuff*) { g_log.push_back(name + "*"); }
};

void FreeHandler(ByteStreamBuff*) {
    g_log.push_back("free");
}

class HubTest : public ::testing::Test {
protected:
    // The old hub goes first because its lists may still hold handlers bound to locals of an
    // earlier test, such as those the lock test leaves behind.
    void SetUp() override {
        if (MessageCenter::HasInstance()) MessageCenter::Instance()->Destory();
        hub = MessageCenter::Instance();
        hub->RegNetMessageProcesser(0);
        hub->RegNetMessageProcesser(1);
        g_log.clear();
    }
    // Handlers get a null buffer, so one used with Fire must not touch its argument.
    void Fire(int socket, int type) {
        for (auto& h : hub->GetNetMessageHandlers(socket, type)) h(nullptr);
    }
    MessageCenter* hub = nullptr;
};

TEST(Delegate, EqualWhenSameTargetAndSameOperation) {
    Handler a{"a"}, b{"b"};
    using H = Callback_NetMessage_Handle;
    EXPECT_TRUE(H(&a, &Handler::On) == H(&a, &Handler::On));
    EXPECT_FALSE(H(&a, &Handler::On) == H(&b, &Handler::On));
    EXPECT_FALSE(H(&a, &Handler::On) == H(&a, &Handler::Other));
    EXPECT_TRUE(H(&FreeHandler) == H(&FreeHandler));
    EXPECT_FALSE(H(&FreeHandler) == H(&a, &Handler::On));
    // A default handle and one made from nullptr are both empty and compare equal.
    EXPECT_TRUE(H() == H(nullptr));
    EXPECT_FALSE(H() == H(&FreeHandler));

    auto make = [](const void* owner) {
        return H::FromOwner(owner, [](ByteStreamBuff*) { g_log.push_back("lambda"); });
    };
    EXPECT_TRUE(make(&a) == make(&a));  // one lambda expression, one owner
    EXPECT_FALSE(make(&a) == make(&b));
    // The owner is the same, but a second lambda expression has a type of its own, so the
    // operations differ.
    EXPECT_FALSE(make(&a) == H::FromOwner(&a, [](ByteStreamBuff*) {}));
    make (&a)(nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>{"lambda"});
}

TEST_F(HubTest, HandlersRunInOrderAndRemovalTakesTheLastEqualOne) {
    Handler a{"a"}, b{"b"};
    Callback_NetMessage_Handle ha(&a, &Handler::On), hb(&b, &Handler::On);
    hub->addObsever(7, ha, 0);
    hub->addObsever(7, hb, 0);
    hub->addObsever(7, ha, 0);
    Fire(0, 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b", "a"}));

    g_log.clear();
    // The list is a, b, a. Taking the last equal entry leaves a, b; taking the first would leave
    // b, a.
    hub->removeObserver(7, ha, 0);  // the last "a"
    Fire(0, 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b"}));

    // Same target but another operation, so nothing matches and the list stays a, b for the two
    // removals below.
    hub->removeObserver(7, Callback_NetMessage_Handle(&a, &Handler::Other), 0);  // not there
    hub->removeObserver(7, ha, 0);
    hub->removeObserver(7, hb, 0);
    EXPECT_FALSE(hub->GetProcesser(0)->HasHandlers(7));  // type removed with its last handler
    hub->addObsever(7, hb, 0);
    EXPECT_EQ(hub->GetNetMessageHandlers(0, 7).size(), 1u);
}

TEST_F(HubTest, UnknownSocketIndexIsIgnored) {
    hub->addObsever(7, Callback_NetMessage_Handle(&FreeHandler), 5);
    hub->removeObserver(7, Callback_NetMessage_Handle(&FreeHandler), 5);
    hub->removeObserver(8, Callback_NetMessage_Handle(&FreeHandler), 0);
    EXPECT_TRUE(hub->GetNetMessageHandlers(5, 7).empty());
    EXPECT_EQ(hub->GetProcesser(5), nullptr);
    hub->addObsever(7, Callback_NetMessage_Handle(&FreeHandler), 1);
    hub->RegNetMessageProcesser(1);  // registered again: keeps its handlers
    EXPECT_EQ(hub->GetNetMessageHandlers(1, 7).size(), 1u);
}

TEST_F(HubTest, MsgOperatorBindsSecondIndexOnlyWhenItIsOneOrMore) {
    Handler a{"a"};
    MsgOperator op = MsgOperator::CreateMsgOperator();
    // The last two arguments are the first and second index. A second index of 0 means none: (0,
    // 0) binds index 0 only, (1, 0) binds index 1 only, and (0, 1) binds both.
    op.AddMsg(1, Callback_NetMessage_Handle(&a, &Handler::On), 0, 0);
    op.AddMsg(2, Callback_NetMessage_Handle(&a, &Handler::On), 1, 0);
    op.AddMsg(3, Callback_NetMessage_Handle(&a, &Handler::On), 0, 1);
    // A type may be added once per operator, even with a different handler; the refused call
    // leaves the three entries as they were.
    EXPECT_THROW(op.AddMsg(3, Callback_NetMessage_Handle(&FreeHandler), 0, 1), std::invalid_argument);
    op.Bind();
    EXPECT_EQ(hub->GetNetMessageHandlers(0, 1).size(), 1u);
    EXPECT_EQ(hub->GetNetMessageHandlers(1, 1).size(), 0u);
    EXPECT_EQ(hub->GetNetMessageHandlers(0, 2).size(), 0u);
    EXPECT_EQ(hub->GetNetMessageHandlers(1, 2).size(), 1u);
    EXPECT_EQ(hub->GetNetMessageHandlers(0, 3).size(), 1u);
    EXPECT_EQ(hub->GetNetMessageHandlers(1, 3).size(), 1u);
    op.UnBind();
    for (int s : {0, 1})
        for (int t : {1, 2, 3}) EXPECT_TRUE(hub->GetNetMessageHandlers(s, t).empty());
    // UnBind takes the handlers out of the hub but keeps the operator's own entries.
    EXPECT_EQ(op.Count(), 3u);
}

TEST_F(HubTest, HubLockIsReentrantForHandlersThatRegister) {
    Handler late{"late"};
    // The adder registers for the very type being fired, so the list grows while Fire is walking
    // it.
    auto adder = Callback_NetMessage_Handle::FromOwner(this, [&](ByteStreamBuff*) {
        hub->addObsever(9, Callback_NetMessage_Handle(&late, &Handler::On), 0);
    });
    hub->addObsever(9, adder, 0);
    {
        std::lock_guard<std::recursive_mutex> pass(MessageCenter::lockobj());
        Fire(0, 9);  // runs under the lock and registers again on the same thread
    }
    EXPECT_EQ(hub->GetNetMessageHandlers(0, 9).size(), 2u);

    // Another thread's registration waits for the holder of the lock: the holder's own later
    // registration comes first in the list, however the two threads are scheduled.
    Handler holders{"holder"};
    std::unique_lock<std::recursive_mutex> held(MessageCenter::lockobj());
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread other([&] {
        started = true;
        hub->addObsever(9, Callback_NetMessage_Handle(&FreeHandler), 0);
        done = true;
    });
    while (!started.load()) std::this_thread::yield();
    // The wait is bounded because the other thread is expected to stay blocked; if it is merely
    // slow to start its add, the checks below still hold.
    for (int i = 0; i < 1000 && !done.load(); ++i) std::this_thread::yield();  // room for a wrong early add
    hub->addObsever(9, Callback_NetMessage_Handle(&holders, &Handler::On), 0);
    EXPECT_FALSE(done.load());
    // The lock must be released before the join, or the other thread could never finish its add.
    held.unlock();
    other.join();
    auto handlers = hub->GetNetMessageHandlers(0, 9);
    // In order: the adder, late, the holder's handler, then the other thread's.
    ASSERT_EQ(handlers.size(), 4u);
    EXPECT_TRUE(handlers[2] == Callback_NetMessage_Handle(&holders, &Handler::On));
    EXPECT_TRUE(handlers[3] == Callback_NetMessage_Handle(&FreeHandler));
}

}  // namespace
