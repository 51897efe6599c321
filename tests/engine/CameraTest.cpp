#include <cmath>

#include "engine/Camera.h"
#include "engine/FishEyeFilter.h"
#include "engine/Quaternion.h"
#include "engine/RenderTexture.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol) << "x";
    EXPECT_NEAR(a.y, b.y, tol) << "y";
    EXPECT_NEAR(a.z, b.z, tol) << "z";
}

class CameraTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::setSize(200, 100);  // aspect 2
        object = SceneObject::create("cam");
        cam = object->add<Camera>();
    }
    SceneObject* object = nullptr;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, PerspectiveMapsKnownPointsBothWays) {
    cam->setFieldOfView(90);  // one unit up per unit ahead at the top edge
    struct Case {
        Vector3 world;
        Vector3 viewport;
    };
    const Case cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f, 10}},
        {{10, 5, 10}, {0.75f, 0.75f, 10}},
        {{-20, -10, 10}, {0, 0, 10}},
        {{40, 20, 20}, {1, 1, 20}},
    };
    // The same cases seen from a moved camera turned to look along +X (right is then -Z).
    const Vector3 at{1, 2, 3};
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved);
        if (moved) {
            object->transform()->setPosition(at);
            object->transform()->setRotation(Quaternion::euler(0, 90, 0));
        }
        for (const Case& c : cases) {
            const Vector3 world = moved ? at + Vector3{c.world.z, c.world.y, -c.world.x} : c.world;
            ExpectNear(cam->worldToViewportPoint(world), c.viewport);
            ExpectNear(cam->worldToScreenPoint(world),
                       Vector3{c.viewport.x * 200, c.viewport.y * 100, c.viewport.z});
            ExpectNear(cam->viewportToWorldPoint(c.viewport), world);
            ExpectNear(cam->screenToWorldPoint(cam->worldToScreenPoint(world)), world);
        }
    }
    // A point on the camera's plane stays a number: far out to its side, or at the centre.
    object->transform()->setPosition(Vector3::zero());
    object->transform()->setRotation(Quaternion::identity());
    const Vector3 side = cam->worldToViewportPoint(Vector3{1, 0, 0});
    EXPECT_TRUE(std::isfinite(side.x) && side.x > 1e30f);
    ExpectNear(cam->worldToViewportPoint(Vector3::zero()), Vector3{0.5f, 0.5f, 0});
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->worldToViewportPoint(Vector3{0, 0, -5}).z, 0);
}

TEST_F(CameraTest, OrthographicKeepsTheSizeAtEveryDepth) {
    cam->setOrthographic(true);
    cam->setOrthographicSize(5);
    ExpectNear(cam->worldToViewportPoint(Vector3{10, 5, 3}), Vector3{1, 1, 3});
    ExpectNear(cam->worldToViewportPoint(Vector3{5, 0, 100}), Vector3{0.75f, 0.5f, 100});
    ExpectNear(cam->viewportToWorldPoint(Vector3{0, 0, 7}), Vector3{-10, -5, 7});
    object->transform()->setPosition(Vector3{3, -4, 5});
    object->transform()->setRotation(Quaternion::euler(30, 45, 10));
    for (const Vector3& p : {Vector3{1, 2, 3}, Vector3{-7, 0.5f, 40}}) {
        ExpectNear(cam->screenToWorldPoint(cam->worldToScreenPoint(p)), p, 1e-3f);
    }
}

TEST_F(CameraTest, RaysStartOnTheNearPlane) {
    object->transform()->setPosition(Vector3{0, 1, 0});
    object->transform()->setRotation(Quaternion::euler(0, 90, 0));
    cam->setNearClipPlane(0.5f);
    cam->setFieldOfView(90);
    // The centre of the screen looks straight ahead.
    Ray centre = cam->screenPointToRay(Vector3{100, 50, 0});
    ExpectNear(centre.direction, Vector3{1, 0, 0});
    ExpectNear(centre.origin, Vector3{0.5f, 1, 0});
    // The top-right corner: two right, one up per unit ahead.
    Ray corner = cam->viewportPointToRay(Vector3{1, 1, 0});
    ExpectNear(corner.direction, Vector3{1, 1, -2}.normalized());
    ExpectNear(corner.origin, Vector3{0.5f, 1.5f, -1});
    // Orthographic rays all run along the forward axis.
    cam->setOrthographic(true);
    cam->setOrthographicSize(2);
    Ray low = cam->screenPointToRay(Vector3{0, 0, 0});
    ExpectNear(low.direction, Vector3{1, 0, 0});
    ExpectNear(low.origin, Vector3{0.5f, -1, 4});
}

TEST_F(CameraTest, AspectAndPixelSizeFollowTheTarget) {
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    Screen::setSize(300, 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 3);
    auto* rt = new RenderTexture("rt", 64, 16);
    cam->setTargetTexture(rt);
    EXPECT_EQ(cam->pixelWidth(), 64);
    EXPECT_EQ(cam->pixelHeight(), 16);
    EXPECT_FLOAT_EQ(cam->aspect(), 4);
    ExpectNear(cam->viewportToScreenPoint(Vector3{0.5f, 0.5f, 2}), Vector3{32, 8, 2});
    cam->setAspect(1.5f);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);
    cam->resetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 4);
    Object::destroyImmediate(rt);
    EXPECT_EQ(cam->targetTexture(), nullptr);
    EXPECT_EQ(cam->pixelWidth(), 300);

    // Refused values change nothing and say so.
    cam->setAspect(0);
    cam->setAspect(NAN);
    cam->setFieldOfView(NAN);
    cam->setOrthographicSize(0);
    cam->setNearClipPlane(INFINITY);
    cam->setDepthTextureMode(8);
    EXPECT_EQ(log.count(LogType::Error), 6);
    EXPECT_FLOAT_EQ(cam->aspect(), 3);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 60);
    EXPECT_FLOAT_EQ(cam->orthographicSize(), 5);
    EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.3f);
    EXPECT_EQ(cam->depthTextureMode(), DepthTextureMode::None);
    cam->setFieldOfView(500);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179);
}

TEST_F(CameraTest, FishEyeFilterHoldsItsDistortionBesideTheCamera) {
    auto* fe = object->add<FishEyeFilter>();
    EXPECT_FLOAT_EQ(fe->distortion(), FishEyeFilter::kNoDistortion);
    EXPECT_EQ(fe->camera(), cam);
    fe->setDistortion(0.7f);
    fe->setDistortion(NAN);
    EXPECT_FLOAT_EQ(fe->distortion(), 0.7f);
    EXPECT_EQ(log.count(LogType::Error), 1);
    EXPECT_EQ(SceneObject::create("plain")->add<FishEyeFilter>()->camera(), nullptr);
}

}  // namespace

// The main camera is the first marked camera to come alive, among those whose hooks run; it moves
// on as cameras are switched off, deactivated, destroyed or unmarked.
TEST_F(CameraTest, MainIsTheFirstLiveMarkedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);  // the fixture's camera is not marked
    SceneObject* aObject = SceneObject::create("a");
    Camera* a = aObject->add<Camera>();
    SceneObject* bObject = SceneObject::create("b");
    Camera* b = bObject->add<Camera>();
    b->setMain(true);
    a->setMain(true);
    EXPECT_EQ(Camera::main(), a);  // a came alive first

    a->setEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    a->setEnabled(true);  // alive again, now after b
    EXPECT_EQ(Camera::main(), b);
    bObject->setActive(false);
    EXPECT_EQ(Camera::main(), a);
    bObject->setActive(true);
    a->setMain(false);
    EXPECT_EQ(Camera::main(), b);

    // A marked camera on an inactive object, or on a copy not yet alive, is never main.
    SceneObject* hidden = SceneObject::create("hidden");
    hidden->setActive(false);
    hidden->add<Camera>()->setMain(true);
    Object::destroyImmediate(bObject);
    EXPECT_EQ(Camera::main(), nullptr);

    // A copy of a marked camera is a camera of its own, alive with its object.
    object->get<Camera>()->setMain(true);
    SceneObject* copy = SceneObject::copy(object);
    Object::destroyImmediate(object);
    object = nullptr;
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main(), copy->get<Camera>());
}
