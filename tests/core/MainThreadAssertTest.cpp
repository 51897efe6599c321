// Debug builds stop a call from another thread into the singletons, the record pools and the
// script calls; the hub's off-thread entry points stay open.
#include <gtest/gtest.h>

#include <thread>

#include "core/ClassObjPool.h"
#include "core/SignleBase.h"
#include "core/Singleton.h"
#include "core/TSingleton.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"
#include "net/MessageCenter.h"

namespace {

class PlainManager : public Singleton<PlainManager> {};
class NetManager : public SignleBase<NetManager> {};
class BareManager : public TSingleton<BareManager> {};
class Record : public PooledClassObject {
public:
    void OnInit() override {}
    void OnRelease() override {}
};

// Joins before returning, so the call has finished when the next statement runs and lambdas may
// capture the test's locals by reference.
template <class F>
void OnAnotherThread(F f) {
    std::thread(f).join();
}

#ifndef NDEBUG
// Compiled only without NDEBUG, as the thread checks exist only in debug builds.
TEST(MainThreadAssertions, SingletonsPoolsAndScriptCallsStopOffTheMainThread) {
    // This style runs the test program afresh for each death check instead of only forking, which
    // suits code that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* stop = "main-thread only";
    EXPECT_DEATH(OnAnotherThread([] { PlainManager::Instance(); }), stop);
    EXPECT_DEATH(OnAnotherThread([] { NetManager::Instance(); }), stop);
    EXPECT_DEATH(OnAnotherThread([] { BareManager::GetInstance(); }), stop);
    EXPECT_DEATH(OnAnotherThread([] { ClassObjPool<Record>::Get(); }), stop);
    // Taken on the main thread, so only the release is at fault in the check below. That release
    // dies in the child process, so here the record is still taken and has to be given back.
    Record* taken = ClassObjPool<Record>::Get();
    EXPECT_DEATH(OnAnotherThread([taken] { taken->Release(); }), stop);
    taken->Release();

    LuaEnv env;
    env.DoString("function f() return 1 end");
    LuaFunction f = env.GetGlobalFunction("f");
    EXPECT_DEATH(OnAnotherThread([&env] { env.DoString("x = 1"); }), stop);
    EXPECT_DEATH(OnAnotherThread([&f] { f.Call(); }), stop);
    // The aborted calls ran in child processes, so the environment and the handle still work on
    // the main thread.
    EXPECT_EQ(f.Invoke<int>(), 1);
}
#endif

// Four hub calls are made off the main thread: looking up the instance, building a message,
// posting it and sending a logic event.
TEST(MainThreadAssertions, TheHubStaysOpenToOtherThreads) {
    MessageCenter* hub = MessageCenter::Instance();
    hub->RegNetMessageProcesser(7);
    MessageCenter* seen = nullptr;
    OnAnotherThread([&] {
        seen = MessageCenter::ExistingInstance();
        sEvent_NetMessageData e;
        e._eventType = 100;
        MessageCenter::PostMessage(std::move(e), 7);
        hub->SendGameLogicEvent(eGameLogicEventType::SocketConnectResultMsg, 1);
    });
    EXPECT_EQ(seen, hub);
    // The posted message waits in the queue of processor 7. The logic event is not counted there.
    EXPECT_EQ(hub->QueuedCount(7), 1u);
    // A record made directly, without a pool, may be released on any thread.
    OnAnotherThread([] {
        Record direct;
        direct.Release();
    });
}

}  // namespace
