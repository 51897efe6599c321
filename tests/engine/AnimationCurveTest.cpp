/*
 * Checks a single animation curve: its values between, at and outside its keys, the repair of bad
 * key lists, and its compact storage. Expected values come from a separately written Hermite
 * formula, from hand-worked times or from a second curve built another way. The storage tests make
 * sure that dropping zero tangents and sharing time arrays changes neither the keys read back nor
 * the values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "engine/AnimationCurve.h"

namespace {

// The textbook cubic Hermite segment, written out independently of the curve.
float hermite(const Keyframe& a, const Keyframe& b, float t) {
    // Tangents are slopes over time, while u runs from 0 to 1, so both are scaled by dt. The two
    // keys must have different times, or this divides by zero. For the first segment of the test
    // below at t = 0.25, u is 0.5 and the sum is 0.5 + 0.125 - 0.5 - 0.1875 = -0.0625.
    const float dt = b.time - a.time, u = (t - a.time) / dt;
    const float h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
    const float h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

TEST_F(EngineTest, CurveEvaluatesCubicHermiteBetweenKeysAndExactValuesAtKeys) {
    const std::vector<Keyframe> keys = {
        {0.0f, 1.0f, 0.0f, 2.0f}, {0.5f, -1.0f, 3.0f, -4.0f}, {2.0f, 5.0f, 0.5f, 0.0f}};
    const AnimationCurve c(keys);
    // At a key the stored value itself must come back, so this comparison is exact; between keys
    // rounding may differ from the formula.
    for (const Keyframe& k : keys) EXPECT_EQ(c.evaluate(k.time), k.value);
    for (float t : {0.1f, 0.25f, 0.49f}) EXPECT_NEAR(c.evaluate(t), hermite(keys[0], keys[1], t), 1e-5f) << t;
    for (float t : {0.6f, 1.3f, 1.99f}) EXPECT_NEAR(c.evaluate(t), hermite(keys[1], keys[2], t), 1e-5f) << t;
    // Slope tangents reproduce a straight line.
    const AnimationCurve line = AnimationCurve::linear(1.0f, 2.0f, 3.0f, 6.0f);
    // The slope is (6 - 2) / (3 - 1) = 2 and the line passes through the origin, hence 2t.
    for (float t : {1.0f, 1.5f, 2.2f, 3.0f}) EXPECT_NEAR(line.evaluate(t), 2.0f * t, 1e-5f) << t;
}

TEST_F(EngineTest, CurveWrapModesMapTimesOutsideTheKeys) {
    // The span is 2 long. Loop takes 3.5 back to 1.5 and 0.5 forward to 2.5. PingPong mirrors 3.5
    // to 2.5, takes 5.5 back a full period of 4 to 1.5, and mirrors 0.5 to 1.5. The wanted value
    // is the mapped time less 1.
    AnimationCurve c = AnimationCurve::linear(1.0f, 0.0f, 3.0f, 2.0f);  // value = t - 1 on [1, 3]
    struct Case {
        CurveWrap wrap;
        float t, want;
    } cases[] = {
        {CurveWrap::Clamp, -5.0f, 0.0f},   {CurveWrap::Clamp, 9.0f, 2.0f},
        {CurveWrap::Loop, 3.5f, 0.5f},     {CurveWrap::Loop, 0.5f, 1.5f},
        {CurveWrap::PingPong, 3.5f, 1.5f}, {CurveWrap::PingPong, 5.5f, 0.5f},
        {CurveWrap::PingPong, 0.5f, 0.5f},
    };
    for (const Case& k : cases) {
        // Both ends are set because the cases lie on either side of the keys.
        c.setPreWrap(k.wrap);
        c.setPostWrap(k.wrap);
        EXPECT_NEAR(c.evaluate(k.t), k.want, 1e-5f) << static_cast<int>(k.wrap) << " at " << k.t;
    }
    c.setPostWrap(CurveWrap::Loop);
    // Infinity cannot be wrapped into the span, so even a looping curve answers with its last
    // key's value.
    EXPECT_EQ(c.evaluate(std::numeric_limits<float>::infinity()), 2.0f);
    EXPECT_EQ(c.evaluate(std::nanf("")), 0.0f);
}

TEST_F(EngineTest, CurveSortsUnsortedKeysAndKeepsTheLastOfDuplicateTimes) {
    // Five keys go in and three stay: the NaN time is dropped, and of the two keys at time 1 the
    // later one, 11, wins.
    const AnimationCurve c({{2.0f, 20.0f, 0, 0},
                            {0.0f, 0.0f, 0, 0},
                            {1.0f, 10.0f, 0, 0},
                            {1.0f, 11.0f, 0, 0},
                            {std::nanf(""), 99.0f, 0, 0}});
    ASSERT_EQ(c.keyCount(), 3u);
    EXPECT_EQ(c.key(0).time, 0.0f);
    EXPECT_EQ(c.key(1).value, 11.0f);
    EXPECT_EQ(c.key(2).time, 2.0f);
    // Each kind of repair sets its own flag, and this list needs all three.
    EXPECT_EQ(c.repairs(), AnimationCurve::kSorted | AnimationCurve::kDuplicatesReplaced |
                               AnimationCurve::kNonFiniteDropped);
    EXPECT_TRUE(log.contains(LogType::Warning, "AnimationCurve"));
    // Cleared so that the count below sees only what the clean curve logs.
    log.clear();
    const AnimationCurve clean({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_EQ(clean.repairs(), 0);
    EXPECT_EQ(log.count(LogType::Warning), 0u);
}

TEST_F(EngineTest, CurveEdgeCasesAnswerWithoutNaN) {
    EXPECT_EQ(AnimationCurve().evaluate(1.0f), 0.0f);
    // A single key gives its value at any time; its tangents play no part.
    EXPECT_EQ(AnimationCurve({{3.0f, 7.0f, 1.0f, 1.0f}}).evaluate(-10.0f), 7.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite out-tangent marks a step: the key's value holds until the next key. Put through
    // the Hermite sum it would yield infinity or NaN.
    const AnimationCurve step({{0.0f, 1.0f, 0.0f, inf}, {1.0f, 5.0f, 0.0f, 0.0f}});
    EXPECT_EQ(step.evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.evaluate(1.0f), 5.0f);
}

TEST_F(EngineTest, CurveKeysReadBackExactlyInEveryTangentLayout) {
    const std::vector<std::vector<Keyframe>> sets = {
        {{0, 1.25f, 0, 0}, {0.03333f, -2.5f, 0, 0}},                  // no tangents stored
        {{0, 1, 0.5f, 0.5f}, {1, 2, -0.0f, -0.0f}},                   // one per key, -0 kept
        {{0, 1, 0.5f, 0.25f}, {1, 2, 3, 4}, {2, 3, -1e-30f, 1e30f}},  // two per key
    };
    for (const auto& keys : sets) {
        const AnimationCurve c(keys);
        ASSERT_EQ(c.keyCount(), keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            const Keyframe k = c.key(i);
            EXPECT_EQ(k.time, keys[i].time);
            EXPECT_EQ(k.value, keys[i].value);
            // A plain comparison treats -0 and 0 as equal, so the sign is tested on its own.
            EXPECT_EQ(std::signbit(k.inTangent), std::signbit(keys[i].inTangent));
            EXPECT_EQ(k.inTangent, keys[i].inTangent);
            EXPECT_EQ(k.outTangent, keys[i].outTangent);
        }
    }
}

TEST_F(EngineTest, CurvesOnTheSameTimesShareOneTimeArray) {
    std::vector<Keyframe> a, b, other;
    for (int i = 0; i < 30; ++i) {
        a.push_back({i * 0.03333f, float(i), 0, 0});
        b.push_back({i * 0.03333f, float(-i), 0, 0});
        other.push_back({i * 0.05f, 0, 0, 0});
    }
    // The first two lists compute their times with the same expression, so these match exactly and
    // can be shared. The third uses steps of 0.05 and must be refused.
    AnimationCurve ca(a), cb(b), co(other);
    // Unshared, zero tangents: a value and a time per key.
    EXPECT_DOUBLE_EQ(ca.storageBytes(), 30 * 8.0);
    EXPECT_TRUE(cb.shareTimesWith(ca));
    EXPECT_FALSE(co.shareTimesWith(ca));
    EXPECT_EQ(ca.times(), cb.times());
    // Two value arrays and one time array, 360 bytes in all, where two unshared curves would take
    // 480.
    EXPECT_DOUBLE_EQ(ca.storageBytes() + cb.storageBytes(), 30 * 4.0 * 3);
    EXPECT_EQ(cb.evaluate(29 * 0.03333f), -29.0f);
}

TEST_F(EngineTest, SampledCurvesEqualKeyedOnesAndHoldTheTimesGiven) {
    // The same times and values feed both curves, so their answers can be compared exactly.
    auto times = std::make_shared<AnimationCurve::TimeArray>();
    std::vector<float> values;
    std::vector<Keyframe> keys;
    for (int i = 0; i < 12; ++i) {
        times->push_back(i * 0.03333f);
        values.push_back(std::sin(float(i)) * 3.0f);
        keys.push_back({i * 0.03333f, values.back(), 0, 0});
    }
    const AnimationCurve keyed(keys);
    const AnimationCurve sampled = AnimationCurve::sampled(times, values);
    // The same pointer, so curves sampled on one time array hold it jointly.
    EXPECT_EQ(sampled.times().get(), times.get());  // not copied
    EXPECT_EQ(sampled.keyCount(), keyed.keyCount());
    EXPECT_FALSE(sampled.hasTangents());
    EXPECT_EQ(sampled.repairs(), 0);
    for (float t : {-1.0f, 0.0f, 0.01f, 0.1f, 0.2f, 0.36663f, 5.0f})
        EXPECT_EQ(sampled.evaluate(t), keyed.evaluate(t)) << t;
    // Held by no one else, its time array counts whole, as the keyed curve's own does.
    const AnimationCurve alone =
        AnimationCurve::sampled(std::make_shared<AnimationCurve::TimeArray>(*times), values);
    EXPECT_DOUBLE_EQ(alone.storageBytes(), keyed.storageBytes());
    // Fewer values than times read 0; none at all is an empty curve.
    const AnimationCurve shortOne = AnimationCurve::sampled(times, std::span<const float>(values.data(), 3));
    EXPECT_EQ(shortOne.key(2).value, values[2]);
    EXPECT_EQ(shortOne.key(7).value, 0.0f);
    // Without a time array the values have nothing to stand on, so they are ignored.
    EXPECT_TRUE(AnimationCurve::sampled(nullptr, values).empty());
    EXPECT_EQ(AnimationCurve::sampled(nullptr, values).evaluate(1.0f), 0.0f);
}

}  // namespace
