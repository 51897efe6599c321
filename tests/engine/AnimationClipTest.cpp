/*
 * Checks how an animation clip stores its curves and turns a time into bone poses. Most tests
 * build a clip on the fixture's model, hip, spine, head rig, then either write it straight onto
 * the rig or sample it into a pose buffer, which can be mixed before a binding applies it. The
 * clip regroups its keys for sampling, so the longest test records what each curve answers first
 * and compares every later sample with that record, bit for bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "AnimationFixture.h"
#include "engine/Quaternion.h"

namespace {

// The clip's length follows its latest key over all curves: here 2 from the position curve,
// although the scale curve ends at 0.5.
TEST_F(AnimationTest, ClipBindsCurvesByPathAndPropertyName) {
    AnimationClip* c = make("walk");
    EXPECT_TRUE(c->setCurve("hip", "m_LocalPosition.y", AnimationCurve::linear(0, 0, 2, 4)));
    EXPECT_TRUE(c->setCurve("hip", "m_LocalScale.z", AnimationCurve::constant(0, 0.5f, 3)));
    // The misspelt property name is deliberate: an unknown name is refused with false and a logged
    // error naming it, and the clip keeps its two curves and its length.
    EXPECT_FALSE(c->setCurve("hip", "m_LocalPositon.y", AnimationCurve::linear(0, 0, 9, 9)));
    EXPECT_TRUE(log.contains(LogType::Error, "m_LocalPositon.y"));
    EXPECT_EQ(c->length(), 2.0f);
    ASSERT_EQ(c->tracks().size(), 1u);
    // Both curves share the path, so they form one track. Its mask has one bit per
    // TransformProperty value: bit 1 for position y and bit 9 for scale z.
    EXPECT_EQ(c->tracks()[0].mask, (1u << 1) | (1u << 9));
    // Replacing keeps one curve; an empty curve removes it and the length follows.
    c->setCurve("hip", TransformProperty::PositionY, AnimationCurve::linear(0, 0, 1, 1));
    EXPECT_EQ(c->curves().size(), 2u);
    EXPECT_EQ(c->length(), 1.0f);
    // With the position curve gone only the scale curve is left, so the length drops from 1 to the
    // 0.5 where that one ends.
    c->setCurve("hip", TransformProperty::PositionY, AnimationCurve());
    EXPECT_EQ(c->curve("hip", TransformProperty::PositionY), nullptr);
    ASSERT_NE(c->curve("hip", TransformProperty::ScaleZ), nullptr);
    EXPECT_EQ(c->curve("hip", TransformProperty::ScaleZ)->evaluate(0), 3.0f);
    EXPECT_EQ(c->length(), 0.5f);
    // A NaN rate is logged as an error and never stored; the clip reports 30 afterwards.
    c->setFrameRate(std::nanf(""));
    EXPECT_EQ(c->frameRate(), 30.0f);
    EXPECT_TRUE(log.contains(LogType::Error, "frame rate"));
}

// Clips as the model importer builds them: one key per frame at 0.03333 s, tangents 0, seven curves
// per bone (rotation x, y, z, w and position x, y, z).
TEST_F(AnimationTest, SampleOntoPosesAtKeysSkipsMissingPathsAndKeepsUnanimatedValues) {
    AnimationClip* c = make("attack");
    c->setLegacy(true);
    c->setWrapMode(WrapMode::Once);
    const Quaternion q0 = Quaternion::euler(0, 0, 0), q1 = Quaternion::euler(0, 90, 0);
    // A key is written as time, value, in-tangent, out-tangent.
    auto curve = [](float v0, float v1) { return AnimationCurve({{0, v0, 0, 0}, {0.03333f, v1, 0, 0}}); };
    c->setCurve("hip/spine", "m_LocalRotation.x", curve(q0.x, q1.x));
    c->setCurve("hip/spine", "m_LocalRotation.y", curve(q0.y, q1.y));
    c->setCurve("hip/spine", "m_LocalRotation.z", curve(q0.z, q1.z));
    c->setCurve("hip/spine", "m_LocalRotation.w", curve(q0.w, q1.w));
    c->setCurve("hip/spine", "m_LocalPosition.x", curve(1, 2));
    // The rig has no bone at this path. Sampling has to pass over it and still pose the spine.
    c->setCurve("hip/gone", "m_LocalPosition.x", curve(5, 5));
    // Every curve of the clip shares one time array.
    for (const AnimationCurve& k : c->curves()) EXPECT_EQ(k.times(), c->curves()[0].times());
    // Only x has a position curve, so 7 and 8 must survive the sample while x goes from 0 to the
    // key's 2.
    spine->setLocalPosition({0, 7, 8});
    c->sampleOnto(model, 0.03333f);
    EXPECT_EQ(spine->localPosition().x, 2.0f);
    EXPECT_EQ(spine->localPosition().y, 7.0f);
    EXPECT_EQ(spine->localPosition().z, 8.0f);
    EXPECT_TRUE(spine->localRotation() == q1);
    // Half-way the component-wise mix is normalised on write.
    c->sampleOnto(model, 0.016665f);
    // With zero tangents the half-way mix is the plain average of both rotations: y = 0.354 and w
    // = 0.854, a quaternion of length about 0.924. Writing it must bring the length back to 1,
    // which leaves a turn of 45 degrees.
    const Quaternion& mid = spine->localRotation();
    EXPECT_NEAR(std::sqrt(Quaternion::dot(mid, mid)), 1.0f, 1e-6f);
    EXPECT_NEAR(Quaternion::angle(mid, Quaternion::euler(0, 45, 0)), 0.0f, 0.05f);
    // Beyond the end: the last keys.
    c->sampleOnto(model, 10.0f);
    EXPECT_EQ(spine->localPosition().x, 2.0f);
}

// Sampling reads curves grouped by time array and tangent kind, their keys interleaved in shared
// blocks: every sampled value must be bit for bit what the curve alone evaluates, and the curves
// must read back and evaluate as before, through curve changes and re-sampling.
TEST_F(AnimationTest, SampledValuesEqualEachCurveEvaluatedAloneInEveryLayout) {
    AnimationClip* c = make("mixed");
    const float inf = std::numeric_limits<float>::infinity();
    // One key list per storage case: zero tangents, equal in and out tangents, differing ones, one
    // with an infinite in-tangent on key 5, and a shorter list on other times. The first four use
    // the same twelve times, so they can share a time array; the coarse one cannot.
    std::vector<Keyframe> flat, same, separate, stepped, coarse;
    for (int i = 0; i < 12; ++i) {
        const float t = i * 0.03333f, v = std::sin(i * 0.7f);
        flat.push_back({t, v, 0, 0});
        same.push_back({t, -v, 0.5f * i, 0.5f * i});
        separate.push_back({t, v * 2, 1.0f - i, 0.25f * i});
        stepped.push_back({t, v + 1, i == 5 ? inf : 0.5f, 1.5f});
    }
    for (int i = 0; i < 4; ++i) coarse.push_back({i * 0.1f, float(i * i), 0.3f, -0.3f});  // shorter
    c->setCurve("hip", TransformProperty::PositionX, AnimationCurve(flat));
    c->setCurve("hip", TransformProperty::RotationY, AnimationCurve(same));
    c->setCurve("hip/spine", TransformProperty::ScaleZ, AnimationCurve(separate));
    c->setCurve("hip/spine", TransformProperty::PositionY, AnimationCurve(stepped));
    c->setCurve("hip/spine/head", TransformProperty::RotationW, AnimationCurve(coarse));
    c->setCurve("hip/spine/head", TransformProperty::PositionZ, AnimationCurve({{0.2f, 4.0f, 0, 0}}));
    c->setCurve("hip/spine/head", TransformProperty::ScaleX, AnimationCurve(flat));

    // Names one curve of the clip, so that expected values can be kept by index beside it.
    struct Bound {
        const char* path;
        TransformProperty property;
    };
    // The order matters: alone and keysBefore are filled in this order and later read by fixed
    // index, such as 1 for the hip's rotation y, 2 for the spine's scale z and 6 for the head's
    // scale x.
    const std::vector<Bound> bound = {{"hip", TransformProperty::PositionX},
                                      {"hip", TransformProperty::RotationY},
                                      {"hip/spine", TransformProperty::ScaleZ},
                                      {"hip/spine", TransformProperty::PositionY},
                                      {"hip/spine/head", TransformProperty::RotationW},
                                      {"hip/spine/head", TransformProperty::PositionZ},
                                      {"hip/spine/head", TransformProperty::ScaleX}};
    auto component = [](const TrackPose& p, TransformProperty prop) {
        // Indexed by the enum's value, so the array has to keep the enum's order: position 0 to 2,
        // rotation 3 to 6, scale 7 to 9.
        const float all[] = {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y,
                             p.rotation.z, p.rotation.w, p.scale.x,    p.scale.y,    p.scale.z};
        return all[static_cast<int>(prop)];
    };
    // What each curve answers on its own, before any sample moved its keys.
    const std::vector<float> times = {-1.0f, 0.0f, 0.01f, 0.05f, 0.1667f, 0.18f, 0.2f, 0.25f, 0.36663f, 9.0f};
    std::vector<std::vector<float>> alone;
    std::vector<std::vector<Keyframe>> keysBefore;
    for (const Bound& b : bound) {
        const AnimationCurve* curve = c->curve(b.path, b.property);
        ASSERT_NE(curve, nullptr);
        keysBefore.push_back(curve->keys());
        std::vector<float> v;
        // The clip clamps a sample time to its own length, so the lone curve gets the same clamped
        // time: 9 becomes 11 * 0.03333 = 0.36663, and -1 becomes 0.
        for (float t : times) v.push_back(curve->evaluate(std::clamp(t, 0.0f, c->length())));
        alone.push_back(v);
    }
    // Taken before the first sample, so it shows whether regrouping the clip's keys disturbs a
    // curve that was copied out earlier.
    const AnimationCurve copied = *c->curve("hip", TransformProperty::RotationY);
    const double bytesBefore = c->keyStorageBytes();

    // Captures by reference, so a test step that changes a curve must update alone and keysBefore
    // before calling this again. It needs every bound curve to be present, as it reads each one
    // without a null test.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ClipPose pose;
        for (size_t ti = 0; ti < times.size(); ++ti) {
            c->sample(times[ti], pose);
            for (size_t b = 0; b < bound.size(); ++b) {
                const TrackPose& p = pose.tracks[c->trackIndex(bound[b].path)];
                // Comparing the bits catches a difference of one rounding step and of the sign of
                // zero, which a float comparison with a tolerance, or with ==, would let pass.
                EXPECT_EQ(std::bit_cast<uint32_t>(component(p, bound[b].property)),
                          std::bit_cast<uint32_t>(alone[b][ti]))
                    << bound[b].path << " property " << int(bound[b].property) << " at " << times[ti];
            }
        }
        for (size_t b = 0; b < bound.size(); ++b) {
            // Looked up again on each call, because a replacement may have put another curve under
            // this path and property.
            const AnimationCurve* curve = c->curve(bound[b].path, bound[b].property);
            const std::vector<Keyframe> keys = curve->keys();
            ASSERT_EQ(keys.size(), keysBefore[b].size());
            for (size_t k = 0; k < keys.size(); ++k) {
                EXPECT_EQ(std::bit_cast<uint32_t>(keys[k].value),
                          std::bit_cast<uint32_t>(keysBefore[b][k].value));
                EXPECT_EQ(std::bit_cast<uint32_t>(keys[k].inTangent),
                          std::bit_cast<uint32_t>(keysBefore[b][k].inTangent));
                EXPECT_EQ(std::bit_cast<uint32_t>(keys[k].outTangent),
                          std::bit_cast<uint32_t>(keysBefore[b][k].outTangent));
            }
            for (size_t ti = 0; ti < times.size(); ++ti)
                EXPECT_EQ(curve->evaluate(std::clamp(times[ti], 0.0f, c->length())), alone[b][ti]);
        }
    };
    check("first sample");
    check("sampled again");
    // A curve copied out before is untouched; the keys are still held once (flat curves 4 bytes a
    // key, the others at most 12).
    EXPECT_EQ(copied.keys().size(), keysBefore[1].size());
    // Index 1 is the hip's rotation y, and index 3 is the time 0.05.
    EXPECT_EQ(copied.evaluate(0.05f), alone[1][3]);
    // The allowance is 160 bytes. The clip holds 65 keys, so a second copy of their values alone
    // would add 260 and fail here.
    EXPECT_LE(c->keyStorageBytes(), bytesBefore + 12 * 4 * 2 + 64);

    // Replacing one curve re-groups the clip; the others answer as before.
    c->setCurve("hip/spine", TransformProperty::ScaleZ, AnimationCurve(flat));
    // The replacement uses the same keys as the hip's position x, entry 0, so that entry's answers
    // and keys become the expected ones.
    alone[2] = alone[0];
    keysBefore[2] = keysBefore[0];
    check("after a replacement");
    // Removing one leaves the rest in place.
    c->setCurve("hip", TransformProperty::RotationY, AnimationCurve());
    EXPECT_EQ(c->curve("hip", TransformProperty::RotationY), nullptr);
    ClipPose pose;
    // Sampled directly, since check would look up the removed rotation curve and get null.
    c->sample(0.05f, pose);
    EXPECT_EQ(pose.tracks[c->trackIndex("hip/spine/head")].scale.x, alone[6][3]);
}

TEST_F(AnimationTest, ZeroLengthClipSamplesItsFirstKeysAndPoseBuffersBlendBeforeApplying) {
    AnimationClip* still = make("still");
    still->setCurve("hip", TransformProperty::PositionZ, AnimationCurve({{0, 4, 0, 0}}));
    EXPECT_EQ(still->length(), 0.0f);
    // Time 3 is clamped to the length 0, which lands on the only key.
    still->sampleOnto(model, 3.0f);
    EXPECT_EQ(hip->localPosition().z, 4.0f);

    // A mixer's use: sample two clips, mix the buffers, write once.
    AnimationClip* a = hold("a", 10.0f);
    AnimationClip* b = hold("b", 20.0f);
    ClipPose pa, pb;
    a->sample(0.5f, pa);
    b->sample(0.5f, pb);
    // One track per animated bone. Both clips come from hold, which adds the same three paths in
    // the same order, so index i means the same bone in both buffers.
    ASSERT_EQ(pa.tracks.size(), 3u);
    ClipPose mixed = pa;
    for (size_t i = 0; i < mixed.tracks.size(); ++i)
        mixed.tracks[i].position = pa.tracks[i].position * 0.25f + pb.tracks[i].position * 0.75f;
    // The binding is made from a, whose track layout the mixed buffer copied. The head then gets
    // 10 * 0.25 + 20 * 0.75 = 17.5.
    ClipBinding(*a, model->transform()).apply(mixed);
    EXPECT_FLOAT_EQ(head->localPosition().x, 17.5f);
}

TEST_F(AnimationTest, ClipEventsStayInTimeOrder) {
    AnimationClip* c = ramp("r");
    c->addEvent({0.5f, "b", ""});
    c->addEvent({0.1f, "a", ""});
    // Added last at the same time as b, so it must come after it: events with equal times keep the
    // order in which they were added.
    c->addEvent({0.5f, "c", ""});
    ASSERT_EQ(c->events().size(), 3u);
    EXPECT_EQ(c->events()[0].functionName, "a");
    EXPECT_EQ(c->events()[1].functionName, "b");
    EXPECT_EQ(c->events()[2].functionName, "c");
}

}  // namespace
