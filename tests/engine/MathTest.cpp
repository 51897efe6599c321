/*
 * Pins down the numeric conventions of the engine's math types: conversions, tolerances,
 * handedness, rotation order and the answers for degenerate input such as zero vectors or singular
 * matrices. Simple rules are checked through tables of inputs and expected results, with a trace
 * naming the failing row. Rotations and matrices are checked mainly by what they do to known
 * vectors, or by going forth and back. The tests share no state beyond two constants and a vector
 * comparison helper, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Math.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares each component within an absolute tolerance, so a failure tells which axis is off.
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Fractions are cut towards zero. The 32-bit conversions saturate at their limits and NaN gives 0,
// whereas the 16-bit one wraps.
TEST(MathUtil, FloatToIntegerRules) {
    struct Case {
        float in;
        int32_t i32;
        int16_t i16;
        uint32_t u32;
    };
    // The 16-bit column is the low half of the 32-bit result. So 65535 gives -1, -32769 gives
    // 32767, and 3e9 first saturates to 0x7FFFFFFF, whose low half is again -1. Negative input to
    // the unsigned conversion gives 0.
    const Case cases[] = {
        {0.0f, 0, 0, 0u},
        {1.9f, 1, 1, 1u},
        {-1.9f, -1, -1, 0u},
        {65535.0f, 65535, -1, 65535u},
        {65536.5f, 65536, 0, 65536u},
        {-32769.0f, -32769, 32767, 0u},
        {3e9f, 2147483647, -1, 3000000000u},
        {-3e9f, std::numeric_limits<int32_t>::min(), 0, 0u},
        {5e9f, 2147483647, -1, 4294967295u},
        {kInf, 2147483647, -1, 4294967295u},
        {-kInf, std::numeric_limits<int32_t>::min(), 0, 0u},
        {kNaN, 0, 0, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MathUtil::toInt32(c.in), c.i32);
        EXPECT_EQ(MathUtil::toInt16(c.in), c.i16);
        EXPECT_EQ(MathUtil::toUInt32(c.in), c.u32);
    }
}

TEST(MathUtil, RoundingAndTruncation) {
    struct Case {
        float in, halfEven, trunc;
    };
    // Halves go to the even neighbour: 0.5 to 0, but 1.5 and 2.5 both to 2. The 1e10 row lies
    // beyond the 32-bit range, so it catches rounding by way of an int. Equality treats -0 and 0
    // as the same, so the sign of zero is not checked.
    const Case cases[] = {{0.5f, 0, 0},    {1.5f, 2, 1},         {2.5f, 2, 2}, {-0.5f, -0.0f, -0.0f},
                          {-1.5f, -2, -1}, {-2.5f, -2, -2},      {2.4f, 2, 2}, {2.6f, 3, 2},
                          {-2.6f, -3, -2}, {1e10f, 1e10f, 1e10f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MathUtil::roundHalfEven(c.in), c.halfEven);
        EXPECT_EQ(MathUtil::truncate(c.in), c.trunc);
    }
    EXPECT_EQ(MathUtil::roundToInt(3.5f), 4);
    EXPECT_EQ(MathUtil::roundToInt(4.5f), 4);
    EXPECT_EQ(MathUtil::roundToInt(kNaN), 0);
}

TEST(MathUtil, ApproximatelyUsesRelativeEpsilon) {
    EXPECT_TRUE(MathUtil::approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(MathUtil::approximately(1.0f, 1.00001f));
    EXPECT_TRUE(MathUtil::approximately(1e6f, 1e6f + 0.5f));  // relative, not absolute
    // Near zero the relative tolerance shrinks away, so even 1e-30 counts as different; just a
    // difference on the scale of kEpsilon passes.
    EXPECT_FALSE(MathUtil::approximately(0.0f, 1e-30f));
    EXPECT_TRUE(MathUtil::approximately(0.0f, MathUtil::kEpsilon));
    EXPECT_EQ(MathUtil::kEpsilon, std::numeric_limits<float>::denorm_min());
    // Fails where denormals are treated as zero, since kEpsilon is the smallest denormal.
    EXPECT_GT(MathUtil::kEpsilon, 0.0f);
}

TEST(MathUtil, LerpClampMoveTowards) {
    EXPECT_EQ(MathUtil::clamp01(-2.0f), 0.0f);
    EXPECT_EQ(MathUtil::clamp01(2.0f), 1.0f);
    EXPECT_EQ(MathUtil::lerp(10, 20, 0.25f), 12.5f);
    EXPECT_EQ(MathUtil::lerp(10, 20, 2.0f), 20.0f);
    // 10 + (20 - 10) x 2 = 30, where the clamped form stops at 20.
    EXPECT_EQ(MathUtil::lerpUnclamped(10, 20, 2.0f), 30.0f);
    EXPECT_EQ(MathUtil::moveTowards(0, 10, 3), 3.0f);
    // The step of 3 is longer than the remaining 1, so it lands on the target without passing it.
    EXPECT_EQ(MathUtil::moveTowards(9, 10, 3), 10.0f);
    EXPECT_EQ(MathUtil::moveTowards(0, -10, 3), -3.0f);
    // Equal ends would divide by zero; the answer is 0 instead.
    EXPECT_EQ(MathUtil::inverseLerp(5, 5, 7), 0.0f);
    // The short way across the 360 wrap, not -340.
    EXPECT_FLOAT_EQ(MathUtil::deltaAngle(350, 10), 20.0f);
    // Rises to 2 and comes back down: 4 - 3 = 1.
    EXPECT_FLOAT_EQ(MathUtil::pingPong(3.0f, 2.0f), 1.0f);
    // Negative input wraps into the range, where fmod would give -1.
    EXPECT_FLOAT_EQ(MathUtil::repeat(-1.0f, 3.0f), 2.0f);
}

TEST(Vector, EqualityNormalisingAndAngles) {
    // Equality is tolerant: a distance of 9e-6 still passes and 2e-5 does not.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3 + 9e-6f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3 + 2e-5f));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1 + 5e-6f, 2));
    // Vectors this short normalise to exactly zero. The exact comparison matters, because the
    // tolerant == would accept the unchanged 1e-6 vector as well.
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().exactlyEquals(Vector3::zero()));
    EXPECT_TRUE(Vector2(0, 5e-6f).normalized().exactlyEquals(Vector2::zero()));
    expectNear(Vector3(0, 3, 4).normalized(), {0, 0.6f, 0.8f});
    EXPECT_NEAR(Vector3::angle({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
    // A zero vector has no direction, and the angle is given as 0 rather than NaN.
    EXPECT_EQ(Vector3::angle({0, 0, 0}, {0, 0, 1}), 0.0f);
    // Seen about up, turning from +Z to +X is positive, which agrees with the yaw direction in the
    // quaternion test.
    EXPECT_NEAR(Vector3::signedAngle({0, 0, 1}, {1, 0, 0}, Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::signedAngle({1, 0, 0}, {0, 0, 1}, Vector3::up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::signedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    expectNear(Vector3::moveTowards({0, 0, 0}, {10, 0, 0}, 4), {4, 0, 0});
    expectNear(Vector3::moveTowards({0, 0, 0}, {1, 0, 0}, 4), {1, 0, 0});
    // Fixes the axis convention: up x forward = right.
    expectNear(Vector3::cross(Vector3::up(), Vector3::forward()), Vector3::right());
}

TEST(Quaternion, EulerOrderAndConventions) {
    // Yaw 90 turns +Z forward into +X.
    expectNear(Quaternion::euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::axisAngle(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    // Z first, then X, then Y.
    Quaternion composed =
        Quaternion::euler(0, 30, 0) * Quaternion::euler(20, 0, 0) * Quaternion::euler(0, 0, 10);
    // In a product the rightmost factor acts on the vector first.
    EXPECT_TRUE(Quaternion::euler(20, 30, 10) == composed);
    const Vector3 angles[] = {{10, 20, 30}, {80, 200, 300}, {0, 0, 0}, {300, 45, 0}, {45, 0, 170}};
    // Several angle triples can describe one rotation, so the round trip compares rotations and
    // not the angles. The x angle must also come back within 0 to 360, even from 300.
    for (const Vector3& a : angles) {
        SCOPED_TRACE(a.x + a.y + a.z);
        Vector3 e = Quaternion::euler(a).eulerAngles();
        EXPECT_TRUE(Quaternion::euler(e) == Quaternion::euler(a));
        EXPECT_GE(e.x, 0.0f);
        EXPECT_LT(e.x, 360.0f);
    }
    expectNear(Quaternion::euler(10, 20, 30).eulerAngles(), {10, 20, 30}, 1e-3f);
    // Gimbal lock still gives an equivalent rotation.
    EXPECT_TRUE(Quaternion::euler(Quaternion::euler(90, 30, 40).eulerAngles()) ==
                Quaternion::euler(90, 30, 40));
}

TEST(Quaternion, LookFromToSlerpInverse) {
    Vector3 dir = Vector3(1, 2, 3).normalized();
    expectNear(Quaternion::lookRotation(dir) * Vector3::forward(), dir);
    Quaternion look = Quaternion::lookRotation(Vector3::right());
    // Turning to face right must not add roll, so up stays up.
    expectNear(look * Vector3::up(), Vector3::up());
    // There is nothing to look along, so the result is identity.
    EXPECT_TRUE(Quaternion::lookRotation(Vector3::zero()) == Quaternion::identity());
    // Looking straight up with world up still gives a rotation that looks up.
    expectNear(Quaternion::lookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
    expectNear(Quaternion::fromToRotation({1, 0, 0}, {0, 1, 0}) * Vector3(1, 0, 0), {0, 1, 0});
    // Opposite vectors leave the rotation axis open, since their cross product is zero. So the
    // check covers where the vector ends up, not which axis was chosen.
    expectNear(Quaternion::fromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3(1, 0, 0), {-1, 0, 0});
    Quaternion a = Quaternion::euler(0, 0, 0), b = Quaternion::euler(0, 90, 0);
    EXPECT_TRUE(Quaternion::slerp(a, b, 0.5f) == Quaternion::euler(0, 45, 0));
    // The parameter is clamped to 1, so 2 gives the end rotation.
    EXPECT_TRUE(Quaternion::slerp(a, b, 2.0f) == b);
    Quaternion q = Quaternion::euler(10, 70, -30);
    EXPECT_TRUE(q * q.inverse() == Quaternion::identity());
    EXPECT_NEAR(Quaternion::angle(a, b), 90.0f, 1e-3f);
}

TEST(Matrix4x4, TrsInverseAndTransforms) {
    Vector3 t{1, 2, 3}, s{2, 3, 4};
    Quaternion r = Quaternion::euler(30, 40, 50);
    Matrix4x4 m = Matrix4x4::trs(t, r, s);
    Vector3 p{0.5f, -1, 2};
    // Scale is applied first, then rotation, then translation.
    expectNear(m.multiplyPoint3x4(p), t + r * Vector3::scale(s, p));
    expectNear(m.multiplyPoint(p), m.multiplyPoint3x4(p));
    // Directions are scaled and rotated but not translated.
    expectNear(m.multiplyVector(p), r * Vector3::scale(s, p));
    EXPECT_TRUE(m * m.inverse() == Matrix4x4::identity());
    expectNear(m.inverse().multiplyPoint3x4(m.multiplyPoint3x4(p)), p);
    // A rotation keeps volume, so only the scale counts: 2 x 3 x 4 = 24.
    EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
    // A zero scale on y makes the matrix singular; its inverse is defined as the zero matrix.
    EXPECT_TRUE(Matrix4x4::scale({1, 0, 1}).inverse() == Matrix4x4::zero());
    Matrix4x4 a = Matrix4x4::translate({1, 0, 0}), b = Matrix4x4::rotate(Quaternion::euler(0, 90, 0));
    expectNear((a * b).multiplyPoint3x4({0, 0, 1}), {2, 0, 0});  // rotate first, then move
}

TEST(Color, HtmlParsingBytesAndLerp) {
    struct Case {
        const char* text;
        bool ok;
        Color32 c;
    };
    // Short forms double each digit, so F80 reads as FF 88 00, or 255, 136, 0. Without alpha
    // digits alpha is 255, and names ignore case. Hex digits need the leading # and a length of 3,
    // 4, 6 or 8 among the rows that parse.
    const Case cases[] = {
        {"#FF8000", true, {255, 128, 0, 255}},
        {"#ff800080", true, {255, 128, 0, 128}},
        {"#F80", true, {255, 136, 0, 255}},
        {"#F808", true, {255, 136, 0, 136}},
        {"red", true, {255, 0, 0, 255}},
        {"WHITE", true, {255, 255, 255, 255}},
        {"#GG0000", false, {}},
        {"#12345", false, {}},
        {"FF0000", false, {}},
        {"", false, {}},
        {"notacolour", false, {}},
        {"#", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled with unusual values so that a failed parse that writes to its output shows up.
        Color out{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_EQ(Color::parseHtml(c.text, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out.toColor32(), c.c);
        } else {
            EXPECT_EQ(out, Color(0.1f, 0.2f, 0.3f, 0.4f));  // untouched
        }
    }
    // Channels are clamped to 0 to 1 first, then 0.5 x 255 = 127.5 rounds to 128.
    EXPECT_EQ(Color(2.0f, -1.0f, 0.5f, 1.0f).toColor32(), Color32(255, 0, 128, 255));
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 3.0f), Color::white());
    EXPECT_EQ(Color(1, 0.5f, 0, 1).toHtmlRGBA(), "FF8000FF");
}

TEST(Bounds, ContainsEncapsulateRay) {
    // Centre and full size, so the box reaches from -1 to 1 on each axis; its surface counts as
    // inside.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.contains({1, 1, 1}));
    EXPECT_FALSE(b.contains({1.01f, 0, 0}));
    // Growing to x = 3 keeps the far side at -1, so the centre moves to 1.
    b.encapsulate(Vector3{3, 0, 0});
    expectNear(b.min(), {-1, -1, -1});
    expectNear(b.max(), {3, 1, 1});
    expectNear(b.center, {1, 0, 0});
    float d = -1;
    EXPECT_TRUE(b.intersectRay(Ray({-5, 0, 0}, {1, 0, 0}), d));
    // From x = -5 to the face at -1.
    EXPECT_NEAR(d, 4.0f, 1e-5f);
    EXPECT_TRUE(b.intersectRay(Ray({0, 0, 0}, {0, 1, 0}), d));
    // A ray that starts inside hits at distance 0.
    EXPECT_EQ(d, 0.0f);
    // The box lies behind the ray, and a hit at a negative distance does not count.
    EXPECT_FALSE(b.intersectRay(Ray({-5, 0, 0}, {-1, 0, 0}), d));
    EXPECT_FALSE(b.intersectRay(Ray({-5, 5, 0}, {1, 0, 0}), d));
    Bounds other({10, 0, 0}, {1, 1, 1});
    EXPECT_FALSE(b.intersects(other));
    b.encapsulate(other);
    // The other box spans 9.5 to 10.5 in x, and its far face is now included.
    EXPECT_TRUE(b.contains({10.5f, 0, 0}));
}

TEST(PlaneAndRect, SideTestsAndContains) {
    Plane p(Vector3::up(), Vector3(0, 2, 0));
    EXPECT_TRUE(p.getSide({0, 3, 0}));
    EXPECT_FALSE(p.getSide({0, 1, 0}));
    // A point exactly on the plane is not on its positive side.
    EXPECT_FALSE(p.getSide({5, 2, 5}));
    EXPECT_NEAR(p.getDistanceToPoint({0, 5, 0}), 3.0f, 1e-6f);
    float enter;
    EXPECT_TRUE(p.raycast(Ray({0, 10, 0}, {0, -1, 0}), enter));
    // Down from y = 10 to the plane at y = 2.
    EXPECT_NEAR(enter, 8.0f, 1e-5f);
    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.contains({0, 0}));
    // The minimum edges belong to the rectangle and the maximum edges do not, so adjoining
    // rectangles do not both claim a shared edge.
    EXPECT_FALSE(r.contains({10, 5}));
    EXPECT_TRUE(r.overlaps(Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.overlaps(Rect(10, 0, 5, 5)));
    EXPECT_EQ(r.center(), Vector2(5, 2.5f));
}

}  // namespace
