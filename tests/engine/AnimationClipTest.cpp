#include <gtest/gtest.h>

#include <cmath>

#include "AnimationFixture.h"
#include "engine/Quaternion.h"

namespace {

TEST_F(AnimationTest, ClipBindsCurvesByPathAndPropertyName) {
    AnimationClip* c = make("walk");
    EXPECT_TRUE(c->setCurve("hip", "m_LocalPosition.y", AnimationCurve::linear(0, 0, 2, 4)));
    EXPECT_TRUE(c->setCurve("hip", "m_LocalScale.z", AnimationCurve::constant(0, 0.5f, 3)));
    EXPECT_FALSE(c->setCurve("hip", "m_LocalPositon.y", AnimationCurve::linear(0, 0, 9, 9)));
    EXPECT_TRUE(log.contains(LogType::Error, "m_LocalPositon.y"));
    EXPECT_EQ(c->length(), 2.0f);
    ASSERT_EQ(c->tracks().size(), 1u);
    EXPECT_EQ(c->tracks()[0].mask, (1u << 1) | (1u << 9));
    // Replacing keeps one curve; an empty curve removes it and the length follows.
    c->setCurve("hip", TransformProperty::PositionY, AnimationCurve::linear(0, 0, 1, 1));
    EXPECT_EQ(c->curves().size(), 2u);
    EXPECT_EQ(c->length(), 1.0f);
    c->setCurve("hip", TransformProperty::PositionY, AnimationCurve());
    EXPECT_EQ(c->curve("hip", TransformProperty::PositionY), nullptr);
    ASSERT_NE(c->curve("hip", TransformProperty::ScaleZ), nullptr);
    EXPECT_EQ(c->curve("hip", TransformProperty::ScaleZ)->evaluate(0), 3.0f);
    EXPECT_EQ(c->length(), 0.5f);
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
    auto curve = [](float v0, float v1) { return AnimationCurve({{0, v0, 0, 0}, {0.03333f, v1, 0, 0}}); };
    c->setCurve("hip/spine", "m_LocalRotation.x", curve(q0.x, q1.x));
    c->setCurve("hip/spine", "m_LocalRotation.y", curve(q0.y, q1.y));
    c->setCurve("hip/spine", "m_LocalRotation.z", curve(q0.z, q1.z));
    c->setCurve("hip/spine", "m_LocalRotation.w", curve(q0.w, q1.w));
    c->setCurve("hip/spine", "m_LocalPosition.x", curve(1, 2));
    c->setCurve("hip/gone", "m_LocalPosition.x", curve(5, 5));
    // Every curve of the clip shares one time array.
    for (const AnimationCurve& k : c->curves()) EXPECT_EQ(k.times(), c->curves()[0].times());
    spine->setLocalPosition({0, 7, 8});
    c->sampleOnto(model, 0.03333f);
    EXPECT_EQ(spine->localPosition().x, 2.0f);
    EXPECT_EQ(spine->localPosition().y, 7.0f);
    EXPECT_EQ(spine->localPosition().z, 8.0f);
    EXPECT_TRUE(spine->localRotation() == q1);
    // Half-way the component-wise mix is normalised on write.
    c->sampleOnto(model, 0.016665f);
    const Quaternion& mid = spine->localRotation();
    EXPECT_NEAR(std::sqrt(Quaternion::dot(mid, mid)), 1.0f, 1e-6f);
    EXPECT_NEAR(Quaternion::angle(mid, Quaternion::euler(0, 45, 0)), 0.0f, 0.05f);
    // Beyond the end: the last keys.
    c->sampleOnto(model, 10.0f);
    EXPECT_EQ(spine->localPosition().x, 2.0f);
}

TEST_F(AnimationTest, ZeroLengthClipSamplesItsFirstKeysAndPoseBuffersBlendBeforeApplying) {
    AnimationClip* still = make("still");
    still->setCurve("hip", TransformProperty::PositionZ, AnimationCurve({{0, 4, 0, 0}}));
    EXPECT_EQ(still->length(), 0.0f);
    still->sampleOnto(model, 3.0f);
    EXPECT_EQ(hip->localPosition().z, 4.0f);

    // A mixer's use: sample two clips, mix the buffers, write once.
    AnimationClip* a = hold("a", 10.0f);
    AnimationClip* b = hold("b", 20.0f);
    ClipPose pa, pb;
    a->sample(0.5f, pa);
    b->sample(0.5f, pb);
    ASSERT_EQ(pa.tracks.size(), 3u);
    ClipPose mixed = pa;
    for (size_t i = 0; i < mixed.tracks.size(); ++i)
        mixed.tracks[i].position = pa.tracks[i].position * 0.25f + pb.tracks[i].position * 0.75f;
    ClipBinding(*a, model->transform()).apply(mixed);
    EXPECT_FLOAT_EQ(head->localPosition().x, 17.5f);
}

TEST_F(AnimationTest, ClipEventsStayInTimeOrder) {
    AnimationClip* c = ramp("r");
    c->addEvent({0.5f, "b", ""});
    c->addEvent({0.1f, "a", ""});
    c->addEvent({0.5f, "c", ""});
    ASSERT_EQ(c->events().size(), 3u);
    EXPECT_EQ(c->events()[0].functionName, "a");
    EXPECT_EQ(c->events()[1].functionName, "b");
    EXPECT_EQ(c->events()[2].functionName, "c");
}

}  // namespace
