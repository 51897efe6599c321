// The demo pack's widget screen driven end to end by an input script: the client boots on the
// demo pack, the scripts open the screen, and taps and drags press its button, choose a tab of its
// toggle group, scroll its recycled list and follow its hyperlink; the scripts print what each
// did and the summary names the objects the clicks went to, in order. The button puts the demo
// hero's 2D skeleton into the lobby viewport, which the link then names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/core/ClientRun.h"

namespace {

// The screen is 1280 x 720: the button at (200, 600), the tabs at 520, 700 and 880 along y = 600,
// the list's 300-pixel view from y = 450 down to 150 (rows 100 high), the link at (640, 80). The
// start-up finishes long before frame 90.
const char* kScript =
    "# the button, then the second tab\n"
    "95  touch down 0 200 600\n"
    "96  touch up 0\n"
    "100 touch down 0 700 600\n"
    "101 touch up 0\n"
    "# three drags of 200 pixels up the list: its content moves 600 pixels, no click\n"
    "105 touch down 0 640 380\n"
    "107 touch move 0 640 480\n"
    "109 touch move 0 640 680\n"
    "111 touch up 0\n"
    "113 touch down 0 640 380\n"
    "115 touch move 0 640 480\n"
    "117 touch move 0 640 680\n"
    "119 touch up 0\n"
    "121 touch down 0 640 380\n"
    "123 touch move 0 640 480\n"
    "125 touch move 0 640 680\n"
    "127 touch up 0\n"
    "# 50 pixels below the view's top edge now shows row 6 (650 pixels down the list)\n"
    "131 touch down 0 640 400\n"
    "132 touch up 0\n"
    "# the link\n"
    "136 touch down 0 640 80\n"
    "137 touch up 0\n"
    "# a press that slides off the button before it lifts: no click\n"
    "145 touch down 0 200 600\n"
    "146 touch move 0 200 300\n"
    "147 touch up 0\n";

TEST(ClientWidgets, InputScriptPressesScrollsAndFollowsTheDemoWidgets) {
    TempDir dir;
    {
        std::ofstream f(dir / "input.txt");
        f << kScript;
    }
    ClientRun r = RunClient(dir, "--frames 160 --input " + dir / "input.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.log;
    EXPECT_NE(r.out.find("[demo] widgets: the screen is up"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[demo] lobby viewport ready"), std::string::npos) << r.out;
    size_t at = 0;
    for (const char* line :
         {"[demo] button PlayButton pressed\n", "[demo] tab Toggle_1 chosen\n",
          "[demo] list row 06 clicked\n", "[demo] link \"rules\" (Read the rules) followed\n"}) {
        SCOPED_TRACE(line);
        const size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << r.out;
        at = found;
    }
    // Each press that clicked is printed once: the slid-off press and the drags clicked nothing.
    EXPECT_EQ(r.out.find("[demo] button PlayButton pressed", r.out.find("pressed") + 1), std::string::npos);
    EXPECT_EQ(r.Line("clicks"), "4: PlayButton, Toggle_1, 06, Link") << r.out;
    EXPECT_EQ(r.Line("input"), "23 of 23 steps fed from " + dir / "input.txt" + " (0 refused)") << r.out;
    EXPECT_NE(r.Line("log").find("0 errors, 0 warnings"), std::string::npos) << r.out << r.log;
}

TEST(ClientWidgets, WithoutInputNothingIsClicked) {
    TempDir dir;
    ClientRun r = RunClient(dir, "--frames 60");
    ASSERT_EQ(r.status, 0) << r.out << r.log;
    EXPECT_EQ(r.Line("clicks"), "0") << r.out;
    EXPECT_EQ(r.out.find("[demo] button"), std::string::npos) << r.out;
    EXPECT_NE(r.Line("log").find("0 errors, 0 warnings"), std::string::npos) << r.out << r.log;
}

}  // namespace
