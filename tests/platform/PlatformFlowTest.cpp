// The bridge's calls through the simulated device: creation, login, pay, share-free calls, the
// report events, the argument lists the bridge class receives, and failing calls.
#include <filesystem>
#include <ostream>

#include "core/Logger.h"
#include "core/LoggerHelper.h"
#include "core/Tool.h"
#include "resources/Config.h"
#include "tests/platform/PlatformFixture.h"

namespace platformtest {
namespace {

using R = SimulatedDevice;

// Drives the static calls of PlatformManager against a simulated device and compares what arrives
// there: method names, the thread used, typed arguments and failures. Posted calls finish later on
// the device's UI thread, so the tests wait for the device to go idle before reading its record,
// as this helper does, and pump before expecting replies. Two parameterised suites share the
// pattern of creating the manager, letting its start-up calls settle, then making one call. The
// last tests follow a crash report through the same bridge, including while the bridge itself
// fails.
std::vector<SimulatedDevice::Call> Calls(SimulatedDevice& d, const std::string& m) {
    d.waitIdle();
    return d.callsOf(m);
}

TEST_F(PlatformFixture, CreationStartsTheEngineReportsStartAndAsksTheDeviceState) {
    // The answer has to be in place before the first Instance call, because creation reads the
    // network state and keeps it.
    device().setAnswer("GetWifiState", int32_t{5});
    const int64_t before = Tool::GetMillisTime() / 1000;
    PlatformManager* pm = PlatformManager::Instance();
    EXPECT_EQ(pm->Networktype(), 5);
    device().waitIdle();
    std::vector<std::string> direct, posted;
    // The conditional picks one of the two vectors by reference. Splitting by thread keeps the
    // order inside each group while leaving out how direct and posted calls interleave, which the
    // test does not fix.
    for (const auto& c : device().calls()) (c.onUiThread ? posted : direct).push_back(c.method);
    EXPECT_EQ(posted, (std::vector<std::string>{"InitEngine", "ReportCustomEvent"}));
    EXPECT_EQ(direct, (std::vector<std::string>{"GetWifiState", "GetBatteryState", "GetInitState"}));
    auto start = device().callsOf("ReportCustomEvent").at(0);
    EXPECT_EQ(std::get<std::string>(start.args[0]), "app_start");
    const std::string json = std::get<std::string>(start.args[1]);
    // The text before the number, {"eventtime":" , is 14 characters and the closing quote and
    // brace are 2 more, so the digits span size - 16 characters from offset 14. The next check
    // rebuilds the whole text from the parsed number, which catches leading zeros or extra fields.
    const int64_t t = std::stoll(json.substr(14, json.size() - 16));
    EXPECT_EQ(json, "{\"eventtime\":\"" + std::to_string(t) + "\"}");
    // The event time is in whole seconds, so both bounds are divided by 1000 as well; comparing
    // with raw milliseconds would fail.
    EXPECT_GE(t, before);
    EXPECT_LE(t, Tool::GetMillisTime() / 1000);
    EXPECT_EQ(PlatformManager::Instance(), pm);  // one instance, found by its object
}

TEST_F(PlatformFixture, LoginPayAndLogoutThroughTheDevice) {
    PlatformManager::Init("init-params");
    Pump();
    EXPECT_TRUE(PlatformManager::GetIsInit());
    PlatformManager::Login("account");
    Pump();
    auto replies = ScriptReplies();
    ASSERT_EQ(replies.size(), 2u);  // init, login
    EXPECT_TRUE(PlatformManager::GetIsLogin());
    // The count is taken before the reads because earlier steps may already have asked the device.
    // Only the difference matters: zero while the token is cached, one after logout.
    const size_t asked = Calls(device(), "GetTokenInfo").size();
    EXPECT_EQ(PlatformManager::GetTokenInfo(), "sim-token-1");
    EXPECT_EQ(PlatformManager::GetDeviceId(), "sim-device-0001");
    EXPECT_EQ(PlatformManager::GetChannelID(), "sim");
    EXPECT_EQ(Calls(device(), "GetTokenInfo").size(), asked);  // cached from the login reply

    PlatformManager::Pay(11, 1, 3, 42, 12, "gems", 120);
    Pump();
    auto pay = Calls(device(), "Pay");
    ASSERT_EQ(pay.size(), 1u);
    // The comparison covers type as well as value and order. The fourth value, 42, is the one the
    // simulated device sends back as productid in its reply with code 3.
    EXPECT_EQ(pay[0].args, (JavaArgs{11, 1, 3, 42, 12, std::string("gems"), 120}));
    // ScriptReplies hands over the replies gathered since its previous call, so init and login are
    // no longer in the list.
    EXPECT_EQ(ScriptReplies(), std::vector<std::string>{R::ReplyJson(3, 0, {{"productid", "42"}})});

    PlatformManager::Logout("bye");
    EXPECT_FALSE(PlatformManager::GetIsLogin());  // at once, before any reply
    Pump();
    // The login flag falls inside Logout itself, but the token is only checked after pumping, when
    // the logout reply with code 6 has been handled.
    EXPECT_EQ(sdk().strToken, "");
    PlatformManager::GetTokenInfo();
    EXPECT_EQ(Calls(device(), "GetTokenInfo").size(), asked + 1);  // the device is asked again
}

TEST_F(PlatformFixture, LoginBeforeInitRepostsInitAndDropsTheLogin) {
    // A failing Init is still posted and recorded, but no successful init reply follows, so the
    // manager stays uninitialised for the login below.
    device().setFailing("Init", true);  // the device never initialises
    PlatformManager::Init("p1");
    Pump();
    device().clearCalls();
    PlatformManager::Login("acc");
    Pump();
    device().waitIdle();
    std::vector<std::string> direct, posted;
    for (const auto& c : device().calls()) (c.onUiThread ? posted : direct).push_back(c.method);
    // Login asks the device for its init state instead of posting a login. Because the answer
    // stays negative, the posted list holds only the repeated Init and no Login.
    EXPECT_EQ(direct, (std::vector<std::string>{"GetInitState", "GetInitState"}));
    EXPECT_EQ(posted, std::vector<std::string>{"Init"});
    // The repeat uses the parameter remembered from the first Init; the caller of Login does not
    // supply it again.
    EXPECT_EQ(Calls(device(), "Init").at(0).args, JavaArgs{std::string("p1")});
    // clearCalls empties the call record but not this counter, so the total is the first Init plus
    // the repeated one.
    EXPECT_EQ(device().failedPosts(), 2);
    EXPECT_FALSE(PlatformManager::GetIsLogin());
}

// One facade call and the device call it must produce. The name doubles as the test's suffix, so
// it must be unique and use only letters, digits and underscores. The expected arguments are
// typed: an int, a bool and a string are not interchangeable.
struct ArgsCase {
    const char* name;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name instead
    // of the raw bytes of the struct.
    friend void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }
    std::function<void()> call;
    const char* method;
    JavaArgs args;
};

class PlatformArgs : public PlatformFixture, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(PlatformArgs, BridgeClassGetsTheListedArguments) {
    PlatformManager::Instance();
    // Start-up posts an app_start event. Without this wait and the clearing after it, the
    // ReportCustomEvent case would find two calls instead of one.
    device().waitIdle();
    device().clearCalls();
    LogCapture cap;
    GetParam().call();
    auto calls = Calls(device(), GetParam().method);
    // A fatal check, because the lines below index the first element.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].onUiThread);
    EXPECT_EQ(calls[0].args, GetParam().args);
    // A failing call is recorded too, as the failing Init above shows, so equal arguments alone do
    // not prove that the post succeeded.
    EXPECT_EQ(device().failedPosts(), 0) << "the device has no method of that signature";
}

using S = std::string;
// Several rows pin a difference between the facade and the device call. SetPayExtentInfo takes six
// values but forwards five, leaving out "vip"; Exit and UpdateApp take none but send one empty
// string; OpenBBS sends nothing at all. S wraps the literals so that they are strings and not
// character pointers.
INSTANTIATE_TEST_SUITE_P(
    Facade, PlatformArgs,
    ::testing::Values(
        ArgsCase{"SetPayExtentInfoPassesFive",
                 [] { PlatformManager::SetPayExtentInfo("1", "s", "r", "n", 9, "vip"); },
                 "SetPayExtentInfo",
                 {S("1"), S("s"), S("r"), S("n"), 9}},
        ArgsCase{"ExitPassesOneEmptyText", [] { PlatformManager::Exit(); }, "Exit", {S()}},
        ArgsCase{"UpdateAppPassesOneEmptyText", [] { PlatformManager::UpdateApp(); }, "UpdateApp", {S()}},
        ArgsCase{"SubmitExtraData",
                 [] { PlatformManager::SubmitExtraData(1, "r", "n", 2, 3, 4, 5, 6, "sv", "e", "x"); },
                 "SubmitExtraData",
                 {1, S("r"), S("n"), 2, 3, 4, 5, 6, S("sv"), S("e"), S("x")}},
        ArgsCase{"CDKExchange",
                 [] { PlatformManager::CDKExchange("a", "b", "c", 7); },
                 "CDKExchange",
                 {S("a"), S("b"), S("c"), 7}},
        ArgsCase{"ExtenSionFuncation",
                 [] { PlatformManager::ExtenSionFuncation(3, "{}"); },
                 "ExtenSionFuncation",
                 {3, S("{}")}},
        ArgsCase{
            "PurchaseEvent",
            [] { PlatformManager::PurchaseEventWithContentType("g", "c", "id", 2, "pc", "cny", 6, true); },
            "PurchaseEventWithContentType",
            {S("g"), S("c"), S("id"), 2, S("pc"), S("cny"), 6, true}},
        ArgsCase{"QuestEvent",
                 [] { PlatformManager::QuestEventWithQuestID("q", "t", "n", 1, "d", false); },
                 "QuestEventWithQuestID",
                 {S("q"), S("t"), S("n"), 1, S("d"), false}},
        ArgsCase{"RegisterEvent",
                 [] { PlatformManager::RegisterEventByMethod("ch", true); },
                 "RegisterEventByMethod",
                 {S("ch"), true}},
        ArgsCase{"OpenBBSWithoutArguments", [] { PlatformManager::OpenBBS(); }, "OpenBBS", {}},
        ArgsCase{"ReportCustomEvent",
                 [] { PlatformManager::ReportCustomEvent("e", "{\"a\":1}"); },
                 "ReportCustomEvent",
                 {S("e"), S("{\"a\":1}")}}),
    [](const ::testing::TestParamInfo<ArgsCase>& i) { return std::string(i.param.name); });

// A fault to set up, the call that meets it, and a fragment the error log must contain. Where the
// call returns a value, the lambda itself checks the default, so the test body needs no knowledge
// of the return type.
struct FailCase {
    const char* name;
    friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(SimulatedDevice&)> arrange;
    std::function<void()> call;
    const char* logged;
};

class PlatformFailure : public PlatformFixture, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PlatformFailure, FailedCallsAreLoggedAndYieldTheDefault) {
    PlatformManager::Instance();
    device().waitIdle();
    // The fault is arranged only after creation has settled. Otherwise the start-up calls would
    // fail as well and could log a matching line before the call under test.
    GetParam().arrange(device());
    LogCapture cap;
    GetParam().call();
    EXPECT_TRUE(cap.contains(LogType::Error, GetParam().logged)) << GetParam().logged;
}

// The logged fragments, including the spelling "funcation", are compared literally, so a change to
// the log text must be made here too. The wrong-kind case answers a string question with an int
// and expects an empty string, not a converted "3".
INSTANTIATE_TEST_SUITE_P(
    Failures, PlatformFailure,
    ::testing::Values(
        FailCase{"PostWithoutActivity", [](SimulatedDevice& d) { d.setAttached(false); },
                 [] { PlatformManager::OpenBBS(); },
                 "call android:NullPointerException: there is no current activity"},
        FailCase{"DirectIntOnADetachedDevice", [](SimulatedDevice& d) { d.setAttached(false); },
                 [] { EXPECT_EQ(PlatformManager::GetWifiState(), 0); },
                 "call android: funcation Name GetWifiState ClassNotFoundException: game.platform.SdkBridge"},
        FailCase{"DirectBoolThatFails", [](SimulatedDevice& d) { d.setFailing("IsRunInHarmonyOS", true); },
                 [] { EXPECT_FALSE(PlatformManager::IsRunInHarmonyOS()); },
                 "call android: funcation Name IsRunInHarmonyOS RuntimeException"},
        FailCase{"AnswerOfTheWrongKind",
                 [](SimulatedDevice& d) { d.setAnswer("GetAdvertisingID", int32_t{3}); },
                 [] { EXPECT_EQ(PlatformManager::GetAdvertisingID(), ""); }, "ClassCastException"},
        FailCase{"CachedReadKeepsTheOldValue", [](SimulatedDevice& d) { d.setFailing("GetDeviceId", true); },
                 [] { EXPECT_EQ(PlatformManager::GetDeviceId(), ""); }, "funcation Name GetDeviceId"}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// Posting succeeds here and the method fails later on the UI thread, so the caller has nothing to
// log. This differs from a detached device, where the post itself fails and an error is logged at
// once.
TEST_F(PlatformFixture, PostedFailuresAreNotReportedBack) {
    PlatformManager::Instance();
    device().setFailing("ShowAccountCenter", true);
    LogCapture cap;
    PlatformManager::ShowAccountCenter();
    device().waitIdle();
    EXPECT_EQ(cap.count(LogType::Error), 0u);
    EXPECT_EQ(device().failedPosts(), 1);
}

TEST_F(PlatformFixture, CrashReportsOfAnUnusableBridgeDoNotFeedBack) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side from sharing, and deleting, the
    // same folder.
    const fs::path root = fs::temp_directory_path() / ("platform_crash_" + std::to_string(::getpid()));
    fs::create_directories(root / "persistent");
    Saroq::Config::SetDeviceRoots(root.string(), (root / "persistent").string());
    PlatformManager::Instance();
    LoggerHelper::GetInstance();
    device().waitIdle();
    device().clearCalls();
    // With no activity, the crash report's own post fails and logs an error. If that error were
    // reported in turn, each failure would cause the next without end.
    device().setAttached(false);
    LogCapture cap;
    Logger::LogError("first failure");
    // The crash report's post fails and is logged once; that error's own report is dropped.
    EXPECT_EQ(cap.count(LogType::Error), 2u);
    EXPECT_TRUE(cap.contains(LogType::Error, "call android:"));
    device().setAttached(true);
    Logger::LogError("second failure");
    device().waitIdle();
    auto reports = device().callsOf("ReportCustomEvent");
    // Exactly one report means two things: the first failure is not sent late after reattaching,
    // and the suppression during the failed post does not outlast it.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(std::get<std::string>(reports[0].args[1]).find("second failure"), std::string::npos);
    LoggerHelper::GetInstance()->Destory();
    fs::remove_all(root);
}

TEST_F(PlatformFixture, CrashReportForARoleWithoutName) {
    PlatformManager::Instance();
    device().waitIdle();
    device().clearCalls();
    PlatformManager::ReportGameCrash("boom\n", "0", "");
    auto r = Calls(device(), "ReportCustomEvent").at(0);
    EXPECT_EQ(std::get<std::string>(r.args[0]), "app_crash");
    const std::string json = std::get<std::string>(r.args[1]);
    // The comparison begins at the closing quote of the preceding value, which is skipped. In the
    // raw string, \n is a backslash and an n, so the newline in "boom\n" must arrive as a JSON
    // escape. The key "carshreason" is spelled as sent.
    EXPECT_EQ(json.substr(json.find("\",\"carshreason")),
              R"(","carshreason":"boom\n","role_id":"0","role_name":""})");
    // The four entries are the leading one skipped above plus carshreason, role_id and role_name;
    // an empty role name still counts as an entry.
    EXPECT_EQ(PlatformManager::crashDic.size(), 4u);
}

}  // namespace
}  // namespace platformtest
