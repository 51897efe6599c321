// The login road's record: the first stop is the one told, the road never moves backwards, a
// connection used before any login leaves it alone, and the stops no test server can produce
// (a refused role, a refused link) read as they should.
#include <gtest/gtest.h>

#include "net/LoginRoad.h"

namespace {

using Stage = LoginRoad::Stage;

TEST(LoginRoadRecord, FirstStopWinsAndTheRoadNeverGoesBack) {
    LoginRoad road;
    road.Closed(0, "closed by the peer");  // no login yet: not this road's business
    road.Reach(Stage::EnterWorld);
    EXPECT_EQ(road.Get().stage, Stage::NotStarted);
    EXPECT_EQ(LoginRoad::Describe(road.Get()), "no login started");

    road.Begin();
    road.Reach(Stage::LoginAnswer);
    road.Reach(Stage::KeyChallenge);  // a late connect result
    EXPECT_EQ(road.Get().stage, Stage::LoginAnswer);
    road.LoginRejected(2, "invalid account or password");
    road.Closed(0, "closed by the peer");  // the gate hanging up after its answer
    road.Reach(Stage::RoleList);
    LoginRoad::State s = road.Get();
    EXPECT_EQ(s.stop, LoginRoad::Stop::LoginRejected);
    EXPECT_EQ(s.stage, Stage::LoginAnswer);
    EXPECT_EQ(LoginRoad::Describe(s),
              "key challenge answered with the login; login rejected by the gate with error 2 (\"invalid "
              "account or password\")");

    road.Begin();  // a new login forgets the old one
    EXPECT_EQ(road.Get().stage, Stage::GateConnect);
    EXPECT_EQ(road.Get().stop, LoginRoad::Stop::None);
    EXPECT_EQ(LoginRoad::Describe(road.Get()), "no result of the gate connect before the run ended");
}

// The I/O thread notes the connect before the receive thread can see a close; the main thread's
// own note of it may come after the close and changes nothing.
TEST(LoginRoadRecord, ACloseRightAfterTheConnectIsACloseAfterIt) {
    LoginRoad road;
    road.Begin();
    road.Connected(1);  // the battle connection has no stage of its own here
    EXPECT_EQ(road.Get().stage, Stage::GateConnect);
    road.Connected(0);
    road.Closed(0, "closed by the peer");
    road.Reach(Stage::KeyChallenge);
    EXPECT_EQ(LoginRoad::Describe(road.Get()),
              "connected; the gate connection closed during the key challenge (closed by the peer)");
}

TEST(LoginRoadRecord, RefusalsNameTheirResult) {
    struct Case {
        Stage at;
        void (*stop)(LoginRoad&);
        const char* text;
    } cases[] = {
        {Stage::RoleCreation, [](LoginRoad& r) { r.RoleRefused(1); },
         "login accepted, no role in this world, role creation asked; the gate refused the role with result "
         "1"},
        {Stage::BattleLink, [](LoginRoad& r) { r.LinkRefused(4); },
         "logged in, battle socket connected, link asked; the battle server refused the link with result 4"},
        {Stage::NoRole, nullptr,
         "login accepted, no role in this world; the scripts created no role before the "
         "run ended"},
    };
    for (const Case& c : cases) {
        LoginRoad road;
        road.Begin();
        road.Reach(c.at);
        if (c.stop) c.stop(road);
        EXPECT_EQ(LoginRoad::Describe(road.Get()), c.text);
    }
}

}  // namespace
