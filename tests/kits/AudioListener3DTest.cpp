// The 3D listener component handing its object's place to the audio system: each late frame,
// and on demand after its owner moved it, with the velocity between frames.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "kits/audio/AudioListener3D.h"
#include "kits/audio/AudioSystem.h"

namespace {

class AudioListener3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        obj = SceneObject::create("ears");
        ears = obj->add<AudioListener3D>();
    }
    void TearDown() override { Engine::reset(); }
    static Attributes3D Heard(int32_t index = 0) {
        Attributes3D a;
        EXPECT_EQ(AudioSystem::instance().getListenerAttributes(index, a), AudioResult::Ok);
        return a;
    }
    static void ExpectNear(const Vector3& a, const Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
    SceneObject* obj = nullptr;
    AudioListener3D* ears = nullptr;
};

TEST_F(AudioListener3DTest, EachLateFrameTheSystemHearsFromTheObject) {
    obj->transform()->setPosition({1, 2, 3});
    obj->transform()->setEulerAngles({0, 90, 0});  // facing +x
    FrameLoop::step(0.1f);
    Attributes3D a = Heard();
    ExpectNear(a.position, {1, 2, 3});
    ExpectNear(a.forward, {1, 0, 0});
    ExpectNear(a.up, {0, 1, 0});
    ExpectNear(a.velocity, {0, 0, 0});  // no earlier frame yet

    // Moved 2 along z in a 0.1 s frame: 20 per second.
    obj->transform()->setPosition({1, 2, 5});
    FrameLoop::step(0.1f);
    a = Heard();
    ExpectNear(a.position, {1, 2, 5});
    ExpectNear(a.velocity, {0, 0, 20});

    // Moved again within the frame by its owner: the velocity still spans the frames.
    obj->transform()->setPosition({1, 2, 6});
    ears->Apply();
    a = Heard();
    ExpectNear(a.position, {1, 2, 6});
    ExpectNear(a.velocity, {0, 0, 30});
}

TEST_F(AudioListener3DTest, AnotherListenerIndexAndADisabledListener) {
    ears->listenerIndex = 3;
    obj->transform()->setPosition({4, 0, 0});
    FrameLoop::step(0.1f);
    ExpectNear(Heard(3).position, {4, 0, 0});
    ExpectNear(Heard(0).position, {0, 0, 0});  // untouched

    // Disabled, it hands nothing; enabled again, it starts over without a velocity jump.
    ears->setEnabled(false);
    obj->transform()->setPosition({40, 0, 0});
    FrameLoop::step(0.1f);
    ExpectNear(Heard(3).position, {4, 0, 0});
    ears->setEnabled(true);
    FrameLoop::step(0.1f);
    ExpectNear(Heard(3).position, {40, 0, 0});
    ExpectNear(Heard(3).velocity, {0, 0, 0});
}

}  // namespace
