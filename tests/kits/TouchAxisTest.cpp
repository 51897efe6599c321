// The touch-controls kit's axis: the dead-value rule, the curve method, inversion, disabled axes,
// inertia with its gravity step, and values that are not numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/touch/TouchAxis.h"
#include "tests/kits/KitsFixture.h"

namespace {

class TouchAxisTest : public KitsTest {};

TEST_F(TouchAxisTest, TheDeadValueRuleAndTheCurveMethod) {
    TouchAxis a("Horizontal");
    a.InitAxis();
    ASSERT_TRUE(a.SetDeadValue(0.2f));
    struct Case {
        float raw, value;
    } cases[] = {{0, 0}, {0.2f, 0}, {-0.2f, 0}, {0.6f, 0.5f}, {-0.6f, -0.5f}, {1, 1}, {3, 1}, {NAN, 0}};
    for (const Case& c : cases) {
        a.UpdateAxis(c.raw, true, 1, 0.5f);
        EXPECT_NEAR(a.axisValue, c.value, 1e-6) << c.raw;
        EXPECT_NEAR(a.axisSpeedValue, c.value * a.speed * 0.5f, 1e-6) << c.raw;
    }
    a.valueMethod = TouchAxisValueMethod::Curve;
    a.UpdateAxis(0.6f, true, 1, 0.1f);
    EXPECT_NEAR(a.axisValue, 0.5f, 1e-5);  // the rebuilt curve is the same straight rise
    a.invertedAxis = true;
    a.UpdateAxis(0.6f, true, 1, 0.1f);
    EXPECT_NEAR(a.axisValue, -0.5f, 1e-5);
    a.enable = false;
    a.UpdateAxis(0.9f, true, 1, 0.1f);
    EXPECT_EQ(a.axisValue, 0);
}

TEST_F(TouchAxisTest, ReleasedAxesReadZeroUnlessInertiaLetsThemDecay) {
    TouchAxis a("Vertical");
    a.InitAxis();
    a.UpdateAxis(1, true, 1, 0.02f);
    ASSERT_FLOAT_EQ(a.axisValue, 1);
    a.UpdateAxis(1, false, 1, 0.02f);
    EXPECT_EQ(a.axisValue, 0);

    a.isEnertia = true;
    a.gravity = 2;
    a.UpdateAxis(1, true, 1, 0.02f);
    a.UpdateAxis(1, false, 1, 0.02f);
    EXPECT_FLOAT_EQ(a.axisValue, 1);  // kept
    a.DoGravity(0.25f, false);
    EXPECT_FLOAT_EQ(a.axisValue, 0.5f);
    a.DoGravity(0.25f, true);  // dragged: no decay
    EXPECT_FLOAT_EQ(a.axisValue, 0.5f);
    a.DoGravity(NAN, false);
    EXPECT_FLOAT_EQ(a.axisValue, 0.5f);
    a.DoGravity(10, false);
    EXPECT_EQ(a.axisValue, 0);
    a.axisState = 7;
    a.ResetAxis();
    EXPECT_EQ(a.axisState, 0);
}

}  // namespace
