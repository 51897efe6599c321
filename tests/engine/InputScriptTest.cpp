// Input scripts: the text format, its errors by line, and feeding frame by frame into real
// handlers through the event system.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Canvas.h"
#include "engine/EventHandlers.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/PointerEventData.h"
#include "engine/PointerInputModule.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

// Checks that script text becomes a list of steps, or an error that names the line at fault, and
// that those steps reach Input just ahead of the frame they are written for. Parse() supplies the
// scripts that must be valid. The feeding tests then call feedNextFrame() and FrameLoop::step()
// once per frame, in that order, so the stepped frame already sees what was injected, and read the
// result from Input or from a click handler on a real button.
class InputScriptTest : public EngineTest {};

// A rejected text fails the test with the parser's message but still returns an empty script, so
// the caller never dereferences an empty optional.
InputScript Parse(const std::string& text) {
    std::string error;
    auto s = InputScript::parse(text, error);
    EXPECT_TRUE(s.has_value()) << error;
    return s ? *s : InputScript{};
}

TEST_F(InputScriptTest, BadLinesAreNamedByNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 touch down 0 10", "line 1: wants \"WHEN touch down|move FINGER X Y\""},
        {"# c\n\n2 touch down -1 10 10", "line 3: the finger must be a whole number from 0"},
        {"1 touch down 0 nan 10", "line 1: x must be a finite number, got \"nan\""},
        {"1 touch poke 0", "line 1: touch wants down, move, up or cancel"},
        {"0 key down a", "line 1: the time must be a frame number of 1 or more"},
        {"-1s key down a", "line 1: the time must be seconds of 0 or more"},
        {"1.5 key down a", "line 1: the time must be a frame number"},
        {"1 key down A", "line 1: unknown key \"A\""},
        {"1 key press a", "line 1: key wants down or up"},
        {"1 mouse down 3", "line 1: the button must be a whole number from 0 to 2"},
        {"1 mouse move 1", "line 1: wants \"WHEN mouse move X Y"},
        {"1 axis Horizontal inf", "line 1: the axis value must be a finite number"},
        {"1 accel 0 1", "line 1: wants \"WHEN accel X Y Z\""},
        {"1 joystick left", "line 1: unknown device \"joystick\""},
        {"1", "line 1: wants \"WHEN DEVICE ACTION ...\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, error).has_value()) << c.text;
        // rfind with position 0 matches only at the start, so a row may give just the beginning of
        // the message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }
    std::string error;
    EXPECT_FALSE(InputScript::load("/nonexistent/input.txt", error).has_value());
    EXPECT_EQ(error, "cannot read /nonexistent/input.txt");
}

TEST_F(InputScriptTest, StepsAreFedBeforeTheirFrame) {
    // The steps are deliberately out of order, frame 3 before frame 2, and mix frame numbers with
    // seconds. The text also carries a trailing comment and a carriage return, which the parser
    // must tolerate.
    InputScript s = Parse(
        "# comment line\n"
        "1 key down a   # the first frame\n"
        "3 key up a\n"
        "2 axis Horizontal -1\n"
        "0.1s accel 0 -1 0\n"
        "2 mouse scroll 0 2\r\n");
    ASSERT_EQ(s.steps().size(), 5u);
    std::vector<int> seen;
    for (int f = 1; f <= 8; ++f) {
        s.feedNextFrame();
        FrameLoop::step(0.02f);
        ASSERT_EQ(Time::frameCount(), f);
        // Each entry is the frame times ten plus a digit for the event: 1 press, 2 release, 3 axis
        // with wheel, 4 accelerometer. The release in frame 3 gives 32.
        if (Input::getKeyDown(KeyCode::A)) seen.push_back(f * 10 + 1);
        if (Input::getKeyUp(KeyCode::A)) seen.push_back(f * 10 + 2);
        // The axis keeps its value but the wheel delta lasts one frame, so the pair holds in frame
        // 2 alone.
        if (Input::getAxis("Horizontal") == -1 && Input::mouseScrollDelta().y == 2)
            seen.push_back(f * 10 + 3);
        // Acceleration stays set once fed, so the test against 64 keeps frames 7 and 8 from adding
        // entries. The press of frame 1 has filled the list before back() is reached.
        if (Input::acceleration().y == -1 && seen.back() != 64) seen.push_back(f * 10 + 4);
    }
    // 0.1 s has passed at the start of frame 6 (five frames of 0.02 s).
    EXPECT_EQ(seen, (std::vector<int>{11, 23, 32, 64}));
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(s.fed(), 5u);
    EXPECT_EQ(s.refused(), 0u);
}

// The example in the documentation is a valid script.
TEST_F(InputScriptTest, DocumentedExampleParses) {
    std::ifstream f(std::string(GC_FIXTURES_DIR) + "/../../docs/input.md");
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string doc = ss.str();
    const size_t example = doc.find("## Example");
    ASSERT_NE(example, std::string::npos);
    // The fence and its newline are four characters, so the script starts right after them.
    const size_t open = doc.find("```\n", example) + 4;
    const size_t close = doc.find("```", open);
    ASSERT_NE(close, std::string::npos);
    InputScript s = Parse(doc.substr(open, close - open));
    EXPECT_EQ(s.steps().size(), 16u);
}

class TapCounter : public Behaviour, public PointerClickHandler {
    ENGINE_COMPONENT(TapCounter)
public:
    void onPointerClick(PointerEventData& d) override { clicks.push_back(d.clickCount); }
    std::vector<int> clicks;
};

TEST_F(InputScriptTest, ScriptedTapsClickAButtonAndBadStepsAreRefused) {
    SceneObject* es = SceneObject::create("EventSystem");
    es->add<EventSystem>();
    es->add<PointerInputModule>();
    SceneObject* canvas = RectTransform::createObject("Canvas");
    canvas->add<Canvas>();
    SceneObject* button = RectTransform::createObject("button", canvas->transform());
    auto* rt = static_cast<RectTransform*>(button->transform());
    // With anchors and pivot at the bottom left, the touches at (50, 25) and (52, 25) and the
    // mouse at (10, 10) all land on the button.
    rt->setAnchors(Vector2{0, 0}, Vector2{0, 0});
    rt->setPivot(Vector2{0, 0});
    rt->setSizeDelta(Vector2{100, 50});
    button->add<Image>();
    auto* counter = button->add<TapCounter>();

    InputScript s = Parse(
        "2 touch down 0 50 25\n"
        "3 touch up 0\n"
        "4 touch down 0 52 25\n"
        "4 touch down 0 60 25   # still down: refused\n"
        "5 touch up 0\n"
        "6 touch up 0           # not down: refused\n"
        "8 mouse move 10 10\n"
        "8 mouse down 0\n"
        "9 mouse up 0\n"
        "20 touch down 1 300 300\n");
    for (int f = 0; f < 12; ++f) {
        s.feedNextFrame();
        FrameLoop::step(0.02f);
    }
    // The second touch follows soon and two units away, so it counts as 2; the mouse click starts
    // again at 1.
    EXPECT_EQ(counter->clicks, (std::vector<int>{1, 2, 1}));
    // Refused steps count as fed too: nine of the ten steps are due within twelve frames, two of
    // them refused with one error each. The step for frame 20 is still waiting, so the script is
    // not finished.
    EXPECT_EQ(s.fed(), 9u);
    EXPECT_EQ(s.refused(), 2u);
    EXPECT_FALSE(s.finished());
    EXPECT_EQ(log.count(LogType::Error), 2u);
}

}  // namespace
