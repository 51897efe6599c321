// The dormant native message feed: off unless switched on, the handler chain, the hold switch.
#include <gtest/gtest.h>

#include <deque>

#include "engine/SceneObject.h"
#include "net/NetWorkDll.h"

namespace {

std::deque<Bytes> g_waiting;
// A size of 0 means nothing is waiting.
uint32_t Have() { return g_waiting.empty() ? 0 : static_cast<uint32_t>(g_waiting.front().size()); }
// Call only after Have returned a size above 0, with at most that size; the whole front message is
// removed.
bool Recv(uint32_t size, uint8_t* out) {
    std::copy_n(g_waiting.front().begin(), size, out);
    g_waiting.pop_front();
    return true;
}

struct Taker : MsgHandler {
    explicit Taker(uint8_t first) : first(first) {}
    // Returning false passes the message on to the next handler in the chain.
    bool ProcessMsg(uint32_t, const Bytes& msg) override {
        if (msg.empty() || msg[0] != first) return false;
        ++taken;
        return true;
    }
    uint8_t first;
    int taken = 0;
};

TEST(NativeFeed, PollsOnlyWhileSwitchedOnAndOffersMessagesInChainOrder) {
    NativeFeed::HaveRecvMsg = &Have;
    NativeFeed::RecvMsg = &Recv;
    MsgProcesser* p = MsgProcesser::Instance();
    p->_handlers.clear();
    Taker a(1), b(1), c(2);
    // Position -1 appends and 0 inserts at the front, so the chain ends up b, a, c.
    p->RegisterHandle(&a, -1);
    p->RegisterHandle(&c, -1);
    p->RegisterHandle(&b, 0);  // b now comes first and takes the 1s
    auto* feed = SceneObject::create("feed")->add<NetWorkDll>();
    g_waiting = {Bytes{1, 9}, Bytes{2}, Bytes{3}};
    feed->onFixedStep();
    EXPECT_EQ(feed->updateNum, 0);  // off: nothing read
    EXPECT_EQ(g_waiting.size(), 3u);
    feed->isStart = true;
    feed->onFixedStep();
    EXPECT_EQ(feed->updateNum, 1);
    // One step drains the queue, and message 3 counts although no handler takes it.
    EXPECT_EQ(feed->msgNum, 3);
    EXPECT_EQ(b.taken, 1);
    EXPECT_EQ(a.taken, 0);
    EXPECT_EQ(c.taken, 1);
    EXPECT_FALSE(p->ProcessMsg(1, Bytes{3}));
    p->forbid = true;
    EXPECT_TRUE(p->ProcessMsg(1, Bytes{3}));  // held back: swallowed
    p->forbid = false;
    // The chain holds pointers to the local takers, so it must be emptied before they go out of
    // scope.
    p->_handlers.clear();
    NativeFeed::HaveRecvMsg = nullptr;
    NativeFeed::RecvMsg = nullptr;
}

TEST(NativeFeed, StringToUnicode) {
    // Each character becomes a four-digit uppercase hex escape, ASCII included.
    EXPECT_EQ(NetWorkDll::StringToUnicode("A中"), "\\u0041\\u4E2D");
}

}  // namespace
