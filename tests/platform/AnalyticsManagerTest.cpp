// The analytics door over the analytics SDK stand-in: start-up once, "when filled" checks, the
// event records queued and then sent by a flush.
#include <gtest/gtest.h>
#include <ostream>

#include <functional>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "platform/AnalyticsManager.h"
#include "sdk/AnalyticsSdk.h"

namespace {

using Saroq::AnalyticsManager;

// Starts the SDK afresh for each test. The engine is reset first, and the clock is installed
// before the start, so records are stamped with the time the test controls.
class Analytics : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        // The lambda reads the member through this on each call, so a test moves SDK time by
        // changing now, without sleeping.
        AnalyticsSdk::setClock([this] { return now; });
        AnalyticsManager::InitAnalyticsSDK("app-1", "https://collect.example", true);
    }
    void TearDown() override { Engine::reset(); }
    std::vector<std::string> Queued() { return AnalyticsSdk::queued(""); }
    int64_t now = 1'700'000'000'000;
};

TEST_F(Analytics, StartsOnceOnTheSdkHostObject) {
    AnalyticsManager* m = AnalyticsManager::Instance();
    EXPECT_TRUE(m->m_bInit);
    EXPECT_EQ(m->sceneObject()->name(), AnalyticsSdk::kHostObjectName);
    EXPECT_NE(m->sceneObject()->get<AnalyticsHost>(), nullptr);
    EXPECT_TRUE(AnalyticsSdk::logEnabled(""));
    // All three arguments differ from the first start. The log switch staying on shows that the
    // second call's false was not applied, and the single host component shows that none was
    // added.
    m->InitSDK("app-2", "https://other.example", false);  // a second start changes nothing
    EXPECT_FALSE(AnalyticsSdk::started("app-2"));
    EXPECT_TRUE(AnalyticsSdk::logEnabled(""));
    EXPECT_EQ(m->sceneObject()->getAll<AnalyticsHost>().size(), 1u);
}

// Uses no fixture, because SetUp there would already have started the SDK. It therefore has to
// reset the engine itself, before and after.
TEST(AnalyticsStart, NeedsBothTexts) {
    Engine::reset();
    AnalyticsManager::InitAnalyticsSDK("", "https://collect.example", false);
    AnalyticsManager::InitAnalyticsSDK("app", "", false);
    EXPECT_FALSE(AnalyticsSdk::started(""));
    Engine::reset();
}

// One row of the table below: op runs against a freshly started SDK, and queued is the total
// number of records expected afterwards. PrintTo makes a failure show the row's name instead of
// the raw bytes of the struct.
struct FilledCase {
    const char* name;
    friend void PrintTo(const FilledCase& c, std::ostream* os) { *os << c.name; }
    std::function<void()> op;
    size_t queued;
};

class AnalyticsFilled : public Analytics, public ::testing::WithParamInterface<FilledCase> {};

// Compares the whole queue, not a difference, so it relies on each case starting with nothing
// queued. No op flushes, so an accepted record is still there to count.
TEST_P(AnalyticsFilled, ActsOnlyWhenFilled) {
    GetParam().op();
    EXPECT_EQ(Queued().size(), GetParam().queued);
}

using A = AnalyticsManager;
// Properties must parse as a JSON object: broken text, a list and a bare number queue nothing,
// while {} is enough for the special event. UserUnset and UnsetUser are separate calls that differ
// on an empty first argument: the former queues nothing, the latter still queues a record. The
// last lambda turns row names into test names, so they must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Ops, AnalyticsFilled,
    ::testing::Values(
        FilledCase{"TrackWithProperties", [] { A::TrackProperties("ev", R"({"a":1})", false, ""); }, 1},
        FilledCase{"TrackWithEmptyProperties", [] { A::TrackProperties("ev", "", false, ""); }, 0},
        FilledCase{"TrackWithoutName", [] { A::TrackProperties("", R"({"a":1})", false, ""); }, 0},
        FilledCase{"TrackWithBrokenJson", [] { A::TrackProperties("ev", R"({"a":)", false, ""); }, 0},
        FilledCase{"TrackWithAList", [] { A::TrackProperties("ev", "[1,2]", false, ""); }, 0},
        FilledCase{"SpecialEvent", [] { A::TrackAnalyticsEvent("ev", "{}", 2, "x1", true, ""); }, 1},
        FilledCase{"SpecialEventEmpty", [] { A::TrackAnalyticsEvent("ev", "", 2, "x1", true, ""); }, 0},
        FilledCase{"SetUser", [] { A::SetUser(R"({"lv":3})", ""); }, 1},
        FilledCase{"SetUserNotAnObject", [] { A::SetUser("3", ""); }, 0},
        FilledCase{"UserAdd", [] { A::UserAdd(R"({"gold":5})", ""); }, 1},
        FilledCase{"UserUnsetEmpty", [] { A::UserUnset("", ""); }, 0},
        FilledCase{"UnsetUserEvenEmpty", [] { A::UnsetUser("", ""); }, 1},
        FilledCase{"UserDelete", [] { A::UserDelete(""); }, 1},
        FilledCase{"UnknownProject", [] { A::TrackProperties("ev", "{}", false, "nope"); }, 0}),
    [](const ::testing::TestParamInfo<FilledCase>& i) { return std::string(i.param.name); });

// Login, the super property calls and TimeEvent queue nothing themselves; they only shape the next
// event, so one record is expected after the track call.
TEST_F(Analytics, EventsCarrySuperPropertiesAndAreSentByFlush) {
    A::Login("acc-1", "");
    A::SetSuperProperties(R"({"server":"s1","vip":2})", "");
    A::UnsetSuperProperty("vip", "");
    A::TimeEvent("battle", "");
    // The clock counts milliseconds, so 2500 between TimeEvent and the matching track call becomes
    // a #duration of 2.5 seconds.
    now += 2500;
    A::TrackProperties("battle", R"({"win":true,"list":[1,"a"],"o":{"k":1.5}})", true, "");
    auto q = Queued();
    ASSERT_EQ(q.size(), 1u);
    // The cut falls just before #time, after its opening quote, which is why the expected text
    // ends in a comma and a lone quote.
    EXPECT_EQ(q[0].substr(0, q[0].find("#time")), R"({"#type":"track","#event_name":"battle",")");
    EXPECT_NE(q[0].find(R"("#distinct_id":"sim-analytics-device","#account_id":"acc-1")"), std::string::npos);
    // The order matters in this text match: super properties first, then the event's own, then the
    // duration. The vip entry is missing because it was unset before the event.
    EXPECT_NE(
        q[0].find(R"("properties":{"server":"s1","win":true,"list":[1,"a"],"o":{"k":1.5},"#duration":2.5})"),
        std::string::npos)
        << q[0];
    A::TrackProperties("second", "{}", false, "");
    A::Flush("");
    EXPECT_TRUE(Queued().empty());
    // Both queued events leave in one upload, whose batch is a JSON array.
    ASSERT_EQ(AnalyticsSdk::uploads().size(), 1u);
    const auto& up = AnalyticsSdk::uploads()[0];
    EXPECT_EQ(up.appId, "app-1");
    EXPECT_EQ(up.serverUrl, "https://collect.example");
    EXPECT_EQ(up.batch.front(), '[');
    EXPECT_NE(up.batch.find("\"#event_name\":\"second\""), std::string::npos);
    A::Flush("");  // nothing queued: no upload
    EXPECT_EQ(AnalyticsSdk::uploads().size(), 1u);
}

// The last argument selects the event: false reports a load, true an unload. The expected text
// includes the closing brace, so an extra property after the scene path would fail the match.
TEST_F(Analytics, SceneLoadedCarriesExactlyTheSceneProperties) {
    A::SetSuperProperties(R"({"server":"s1"})", "");
    A::OnSceneLoaded("Lobby", "Scenes/Lobby", false);
    A::OnSceneLoaded("Lobby", "Scenes/Lobby", true);
    auto q = Queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NE(q[0].find(R"("#event_name":"#scene_loaded")"), std::string::npos);
    EXPECT_NE(q[0].find(R"("properties":{"server":"s1","#scene_name":"Lobby","#scene_path":"Scenes/Lobby"})"),
              std::string::npos)
        << q[0];
    EXPECT_NE(q[1].find(R"("#event_name":"#scene_unloaded")"), std::string::npos);
}

// The states are walked in order on one queue, and each step depends on what the previous one left
// there. Save-only takes the event but makes the flush send nothing; pause refuses a new event yet
// keeps the saved one; normal lets the flush send it.
TEST_F(Analytics, TrackingStatesHoldOrDropEvents) {
    A::SetTrackStatus(AnalyticsSdk::kSaveOnly, "");
    A::TrackProperties("kept", "{}", false, "");
    A::Flush("");
    EXPECT_EQ(Queued().size(), 1u);  // saved, not sent
    EXPECT_TRUE(AnalyticsSdk::uploads().empty());
    A::SetTrackStatus(AnalyticsSdk::kPause, "");
    A::TrackProperties("paused", "{}", false, "");
    EXPECT_EQ(Queued().size(), 1u);
    A::SetTrackStatus(AnalyticsSdk::kNormal, "");
    A::Flush("");
    EXPECT_EQ(AnalyticsSdk::uploads().size(), 1u);
    A::TrackProperties("dropped", "{}", false, "");
    // Stopping also empties what was already queued: the event tracked just before, in the normal
    // state, is gone without a flush.
    A::SetTrackStatus(AnalyticsSdk::kStop, "");
    EXPECT_TRUE(Queued().empty());
    A::SetTrackStatus(9, "");  // not a state: ignored
    EXPECT_EQ(AnalyticsSdk::trackStatus(""), AnalyticsSdk::kStop);
}

TEST_F(Analytics, IdsSwitchesAndTheQuitFlush) {
    A::SetIdentify("visitor-3", "");
    EXPECT_EQ(A::GetDistinctId(""), "visitor-3");
    // Setting the visitor id changes the distinct id alone; the device id keeps its own value.
    EXPECT_EQ(A::GetDeviceId(), "sim-analytics-device");
    A::EnableAutoTrack(0x5u, "", "");
    EXPECT_EQ(AnalyticsSdk::autoTrackEvents(""), 0x5u);
    A::SetNetworkType(2, "");
    EXPECT_EQ(AnalyticsSdk::networkType(""), 2);
    A::EnableThirdPartySharing(4);
    EXPECT_EQ(AnalyticsSdk::thirdPartySharing(), 4);
    A::EnableLog(false, "");
    EXPECT_FALSE(AnalyticsSdk::logEnabled(""));
    A::TrackProperties("last", "{}", false, "");
    // Calls the host component's quit handler directly. The test never calls Flush, so the one
    // upload must come from the handler.
    AnalyticsManager::Instance()->sceneObject()->get<AnalyticsHost>()->onQuit();
    EXPECT_EQ(AnalyticsSdk::uploads().size(), 1u);
}

}  // namespace
