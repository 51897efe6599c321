// The client program against the loopback gate and battle servers, with an input script pushing
// the move joystick of the demo's battle screen: the battle server hears the client take move
// control, the main role's move orders toward where the stick points, and control given back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "net/NetSettings.h"
#include "tests/core/ClientRun.h"
#include "tools/lib-netserver/GateBattleServers.h"

namespace {

struct JoystickRun {
    ClientRun client;
    std::vector<std::string> orders;   // the battle server's move-order events
    std::vector<std::string> control;  // its move-control events, in order
};

// The static joystick rests 250 x 310 pixels from the bottom left of the 1280 x 720 screen.
JoystickRun PushRun(const TempDir& dir, const std::string& steps) {
    {
        std::ofstream f(dir / "input.txt");
        f << steps;
    }
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    netserver::GateBattleServers servers(o);
    JoystickRun r;
    r.client = RunClient(dir, "--frames 100 --gate 127.0.0.1:" + std::to_string(servers.GatePort()) +
                                  " --input " + dir / "input.txt");
    for (const std::string& e : servers.Events()) {
        if (e.rfind("move order", 0) == 0) r.orders.push_back(e);
        if (e.rfind("client move control", 0) == 0) r.control.push_back(e);
    }
    return r;
}

TEST(ClientJoystick, PushingTheStickSendsTheMainRolesMoveOrdersToTheBattleServer) {
    TempDir dir;
    // Up for 20 frames, then up and to the right until the finger lifts.
    const JoystickRun r = PushRun(dir,
                                  "40 touch down 0 250 310\n"
                                  "42 touch move 0 250 380\n"
                                  "62 touch move 0 300 400\n"
                                  "75 touch up 0\n");
    ASSERT_EQ(r.client.status, 0) << r.client.out << r.client.log;
    EXPECT_EQ(r.client.Line("input"), "4 of 4 steps fed from " + dir / "input.txt" + " (0 refused)");
    EXPECT_EQ(r.client.Line("log").rfind("0 errors, 0 warnings", 0), 0u) << r.client.log;
    EXPECT_NE(r.client.out.find("[demo] battle screen shown with the move joystick"), std::string::npos)
        << r.client.out;
    EXPECT_EQ(r.control, (std::vector<std::string>{"client move control on", "client move control off"}));
    // One order at once and one every 10 frames while pushed, 3 units ahead of where the map put
    // the role: straight up, then along (50, 90) with each axis's dead value 0.1 taken out
    // (direction (0.45, 0.89)); the wire carries hundredths, cut toward zero.
    ASSERT_GE(r.orders.size(), 3u) << r.client.out;
    EXPECT_EQ(r.orders.front(), "move order from (12.50, 30.25) to (12.50, 33.25), 1 way point");
    EXPECT_EQ(r.orders.back(), "move order from (12.50, 30.25) to (13.83, 32.93), 1 way point");
}

TEST(ClientJoystick, ATouchOutsideTheStickAndItsAreaSendsNoMoveOrder) {
    TempDir dir;
    // The touch area covers the left half of the screen; this finger starts on the right half.
    const JoystickRun r = PushRun(dir,
                                  "40 touch down 0 1000 310\n"
                                  "42 touch move 0 1000 400\n"
                                  "60 touch up 0\n");
    ASSERT_EQ(r.client.status, 0) << r.client.out << r.client.log;
    EXPECT_TRUE(r.orders.empty()) << r.orders.front();
    EXPECT_TRUE(r.control.empty());
    EXPECT_EQ(r.client.out.find("move joystick pushed"), std::string::npos);
}

}  // namespace
