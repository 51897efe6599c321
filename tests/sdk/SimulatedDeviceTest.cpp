// The device stand-in behind the language bridge: method look-up by signature, the interface
// thread, the reply texts, scripting and reset.
#include <gtest/gtest.h>

#include <thread>

#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "sdk/JavaBridge.h"
#include "sdk/SimulatedDevice.h"

namespace {

// The device is one shared instance, so the engine is reset both before and after each test;
// scripted answers, failures or a detached state do not reach the next one.
class Device : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
    SimulatedDevice& d() { return SimulatedDevice::instance(); }
    // Goes through the bridge rather than to the device directly, so class and method look-up are
    // part of each call. Callers take the value out with std::get of the matching type.
    JavaResult Call(const std::string& m, JavaArgs a, JavaType t) {
        return JavaBridge::callStatic(SimulatedDevice::kBridgeClass, m, a, t);
    }
    // Turns the outcome into text that can be compared. A call that succeeds gives "no failure",
    // so a missing exception shows up as a plain mismatch.
    std::string Failure(const std::string& m, JavaArgs a, JavaType t) {
        try {
            Call(m, a, t);
        } catch (const JavaException& e) {
            return e.what();
        }
        return "no failure";
    }
};

// Receives the device's replies the way the program's reply object does.
class Receiver : public Component {
public:
    std::vector<std::string> got;
    bool onMessage(std::string_view method, std::string_view arg) override {
        // The name must match the device's spelling letter for letter; for any other message false
        // says it was not handled here.
        if (method != "GetMassageFromSDK") return false;
        // The argument is only a view, so its text is copied to outlast the call.
        got.emplace_back(arg);
        return true;
    }
};

// A method is found only if its name, the kinds of its arguments in order and its result kind all
// fit: GetWifiState exists, yet asking it for a String fails. The error spells out the signature
// that was looked for, with 1 as int and true as boolean.
TEST_F(Device, MethodsAreFoundByNameArgumentKindsAndResultKind) {
    struct Case {
        std::string method;
        JavaArgs args;
        JavaType result;
        std::string failure;  // empty: the call succeeds
    } cases[] = {
        {"GetWifiState", {}, JavaType::Int, ""},
        {"GetWifiState", {}, JavaType::String, "NoSuchMethodError: GetWifiState()String"},
        {"SetPayExtentInfo",
         {std::string("a"), std::string("b"), std::string("c"), std::string("d"), 1},
         JavaType::Void,
         ""},
        {"SetPayExtentInfo",
         {std::string("a"), std::string("b"), std::string("c"), std::string("d"), 1, std::string("vip")},
         JavaType::Void,
         "NoSuchMethodError: SetPayExtentInfo(String,String,String,String,int,String)void"},
        {"Pay",
         {1, 2, 3, 4, 5, std::string("n"), true},
         JavaType::Void,
         "NoSuchMethodError: Pay(int,int,int,int,int,String,boolean)void"},
        {"NoSuchThing", {}, JavaType::Void, "NoSuchMethodError: NoSuchThing()void"},
    };
    for (const auto& c : cases) {
        if (c.failure.empty()) {
            EXPECT_NO_THROW(Call(c.method, c.args, c.result)) << c.method;
        } else {
            EXPECT_EQ(Failure(c.method, c.args, c.result), c.failure);
        }
    }
    try {
        JavaBridge::callStatic("other.Class", "X", {}, JavaType::Void);
        // Reached only if the unknown class raised nothing.
        FAIL();
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "ClassNotFoundException: other.Class");
    }
}

TEST_F(Device, PostedCallsRunOnTheInterfaceThreadAndReplyByName) {
    // Replies find their receiver by the object's name, so it has to exist under this name before
    // the frame that delivers them.
    Receiver* r = SceneObject::create("PlatformManager")->add<Receiver>();
    auto activity = JavaBridge::currentActivity();
    ASSERT_NE(activity, nullptr);
    activity->runOnUiThread([this] { Call("Init", {std::string("p")}, JavaType::Void); });
    activity->runOnUiThread([this] { Call("Login", {std::string("acc")}, JavaType::Void); });
    // Blocks until the interface thread has finished the posted calls; without it the record could
    // be read before Login has run.
    d().waitIdle();
    auto calls = d().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].onUiThread);
    EXPECT_TRUE(d().loggedIn());
    EXPECT_TRUE(r->got.empty());  // delivered on the main thread, in the next frame
    // A single frame delivers both waiting replies, in the order the calls were made.
    FrameLoop::step(0.02f);
    EXPECT_EQ(r->got,
              (std::vector<std::string>{
                  R"({"nFunType":1,"nResult":0})",
                  R"({"nFunType":2,"nResult":0,"datas":[{"name":"Token","info":"sim-token-1"},)"
                  R"({"name":"ThirdType","info":"sim"},{"name":"DeviceID","info":"sim-device-0001"}]})"}));
    // The token is the one sent in the login reply. This call runs directly on the test's thread,
    // so its record is not marked as an interface thread call.
    EXPECT_EQ(std::get<std::string>(Call("GetTokenInfo", {}, JavaType::String)), "sim-token-1");
    EXPECT_FALSE(d().calls().back().onUiThread);
}

TEST_F(Device, ScriptedAnswersRepliesAndFailures) {
    Receiver* r = SceneObject::create("PlatformManager")->add<Receiver>();
    d().setAnswer("GetBatteryState", int32_t{17});
    EXPECT_EQ(std::get<int32_t>(Call("GetBatteryState", {}, JavaType::Int)), 17);
    // An answer of the wrong type is accepted when set and only fails once the method is called.
    d().setAnswer("GetBatteryState", std::string("x"));
    EXPECT_EQ(Failure("GetBatteryState", {}, JavaType::Int),
              "ClassCastException: the answer of GetBatteryState is not int");
    d().clearAnswer("GetBatteryState");
    EXPECT_EQ(std::get<int32_t>(Call("GetBatteryState", {}, JavaType::Int)), 100);

    // A scripted list takes the place of the usual replies: Exit sends two, and the empty list
    // keeps Logout silent.
    d().setReplies("Exit", {"first", "second"});
    d().setReplies("Logout", {});
    Call("Exit", {std::string()}, JavaType::Void);
    Call("Logout", {std::string()}, JavaType::Void);
    // The text is passed on as it is, with no check that it is JSON.
    d().sendReply("raw {");
    FrameLoop::step(0.02f);
    EXPECT_EQ(r->got, (std::vector<std::string>{"first", "second", "raw {"}));

    d().setFailing("GetInitState", true);
    EXPECT_EQ(Failure("GetInitState", {}, JavaType::Boolean),
              "RuntimeException: GetInitState failed on the device");
    // Detached, the device offers no activity and even its bridge class is not found, so methods
    // that worked before fail as well.
    d().setAttached(false);
    EXPECT_EQ(JavaBridge::currentActivity(), nullptr);
    EXPECT_EQ(Failure("GetWifiState", {}, JavaType::Int), "ClassNotFoundException: game.platform.SdkBridge");
}

// Changes the login state, the attachment, a failure and the display, then checks that one engine
// reset undoes them all.
TEST_F(Device, ResetRestoresTheDefaults) {
    Call("Init", {std::string("p")}, JavaType::Void);
    d().setAttached(false);
    d().setFailing("GetWifiState", true);
    d().setDisplay(1, 2, 3);
    Engine::reset();
    EXPECT_TRUE(d().attached());
    EXPECT_FALSE(d().sdkInitialised());
    EXPECT_TRUE(d().calls().empty());
    EXPECT_EQ(std::get<int32_t>(Call("GetWifiState", {}, JavaType::Int)), 2);
    auto a = JavaBridge::currentActivity();
    // The default height is back, in place of the small display size set above.
    EXPECT_EQ(std::get<int32_t>(a->call("getDisplayHeight", {}, JavaType::Int)), 1280);
}

// Four threads make 50 direct calls each, 200 in all, while this thread posts 50 more to the
// interface thread. A lost record would show in the counts.
TEST_F(Device, CallsFromManyThreadsAreAllRecorded) {
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([this] {
            for (int i = 0; i < 50; ++i) Call("GetWifiState", {}, JavaType::Int);
        });
    auto activity = JavaBridge::currentActivity();
    for (int i = 0; i < 50; ++i) activity->runOnUiThread([this] { Call("OpenBBS", {}, JavaType::Void); });
    // Joining ends the direct calls and waitIdle the posted ones; both must be over before
    // counting. A std::thread destroyed while still joinable would end the process.
    for (auto& t : ts) t.join();
    d().waitIdle();
    EXPECT_EQ(d().callsOf("GetWifiState").size(), 200u);
    EXPECT_EQ(d().callsOf("OpenBBS").size(), 50u);
}

}  // namespace
