// Ray casts and sphere tests over the colliders of the scene, as pickers and grids use them.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/MeshCollider.h"
#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"

namespace {

class PhysicsTest : public EngineTest {
protected:
    static BoxCollider* Box(const std::string& name, Vector3 at, int layer = 0, Vector3 size = {1, 1, 1}) {
        SceneObject* o = SceneObject::create(name);
        o->transform()->setPosition(at);
        o->setLayer(layer);
        auto* b = o->add<BoxCollider>();
        b->setSize(size);
        return b;
    }
    // A closed unit cube around the origin as 12 triangles.
    static Mesh* Cube() {
        auto* m = new Mesh("cube");
        std::vector<Vector3> v;
        for (int i = 0; i < 8; ++i)
            v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        EXPECT_TRUE(m->setVertices(v));
        EXPECT_TRUE(m->setTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}));
        return m;
    }
    static Ray Forward(Vector3 from) { return Ray(from, Vector3::forward()); }
};

TEST_F(PhysicsTest, HitsComeNearestFirstWithinMaskDistanceAndCount) {
    // Made out of order, so the answer's order is the distance's, not the making's.
    BoxCollider* far = Box("far", {0, 0, 15}, 8);
    BoxCollider* near = Box("near", {0, 0, 5}, 8);
    BoxCollider* mid = Box("mid", {0, 0, 10}, 0);
    const Ray ray = Forward({0, 0, 0});

    std::vector<RaycastHit> all = Physics::raycastAll(ray);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, mid);
    EXPECT_EQ(all[2].collider, far);
    EXPECT_FLOAT_EQ(all[0].distance, 4.5f);
    EXPECT_EQ(all[0].point, Vector3(0, 0, 4.5f));
    EXPECT_EQ(all[0].normal, Vector3::back());
    EXPECT_EQ(all[0].transform(), near->transform());

    EXPECT_EQ(Physics::raycastAll(ray, 100, 1 << 8).size(), 2u);
    EXPECT_EQ(Physics::raycastAll(ray, 9.5f).size(), 2u);  // the middle box starts at 9.5
    EXPECT_EQ(Physics::raycastAll(ray, 9.49f).size(), 1u);
    std::vector<RaycastHit> two = Physics::raycastAll(ray, 100, Physics::kAllLayers, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].collider, mid);

    RaycastHit nearest;
    ASSERT_TRUE(Physics::raycast(ray, nearest, 100, 1));  // layer 0 only
    EXPECT_EQ(nearest.collider, mid);
    EXPECT_FALSE(Physics::raycast(ray, 100, 1 << 3));

    // The buffer form keeps the nearest hits when it is too small, and says how many it wrote.
    std::array<RaycastHit, 2> buffer;
    EXPECT_EQ(Physics::raycastNonAlloc(ray, buffer), 2u);
    EXPECT_EQ(buffer[0].collider, near);
    EXPECT_EQ(buffer[1].collider, mid);
    std::array<RaycastHit, 5> five;
    EXPECT_EQ(Physics::raycastNonAlloc(ray, five, 100, 256), 2u);
    EXPECT_EQ(five[1].collider, far);
    EXPECT_EQ(Physics::raycastNonAlloc(ray, std::span<RaycastHit>()), 0u);
}

TEST_F(PhysicsTest, ShapesFollowTheirTransformsRotationAndWorldScale) {
    struct Case {
        const char* what;
        float expectedDistance;
        Vector3 normal;
    };
    SceneObject* parent = SceneObject::create("parent");
    parent->transform()->setLocalScale({2, 2, 2});
    parent->transform()->setPosition({0, 0, 10});

    // Box of size 1 under a parent of scale 2, turned 90 degrees about y and stretched along its
    // own x: its world depth along z is 1 * 3 * 2 = 6.
    SceneObject* boxObject = SceneObject::create("box", parent->transform());
    boxObject->transform()->setLocalScale({3, 1, 1});
    boxObject->transform()->setLocalEulerAngles({0, 90, 0});
    boxObject->add<BoxCollider>();
    EXPECT_FLOAT_EQ(Physics::raycastAll(Forward({0, 0, 0}))[0].distance, 7.0f);
    boxObject->setActive(false);

    // Sphere radius 0.5 with world scale (2, 2, 2) * (1, 4, 1): radius by the largest, 4.
    SceneObject* sphereObject = SceneObject::create("sphere", parent->transform());
    sphereObject->transform()->setLocalScale({1, 4, 1});
    sphereObject->add<SphereCollider>();
    EXPECT_FLOAT_EQ(Physics::raycastAll(Forward({0, 0, 0}))[0].distance, 6.0f);
    sphereObject->setActive(false);

    // Capsule along z, height 4 and radius 0.5, scaled 2: its tip is 4 before its centre.
    SceneObject* capsuleObject = SceneObject::create("capsule", parent->transform());
    auto* capsule = capsuleObject->add<CapsuleCollider>();
    capsule->setDirection(CapsuleDirection::Z);
    capsule->setHeight(4);
    std::vector<RaycastHit> hits = Physics::raycastAll(Forward({0, 0, 0}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].distance, 6.0f);
    EXPECT_EQ(hits[0].normal, Vector3::back());
    // From the side it is a cylinder of radius 1.
    RaycastHit side;
    ASSERT_TRUE(Physics::raycast(Ray({-5, 0, 10.5f}, Vector3::right()), side));
    EXPECT_FLOAT_EQ(side.distance, 4.0f);
    EXPECT_EQ(side.normal, Vector3::left());
    capsuleObject->setActive(false);

    // Moving the parent moves what the next query sees.
    boxObject->setActive(true);
    parent->transform()->setPosition({0, 0, 20});
    EXPECT_FLOAT_EQ(Physics::raycastAll(Forward({0, 0, 0}))[0].distance, 17.0f);
    const Bounds b = boxObject->get<BoxCollider>()->bounds();
    EXPECT_EQ(b.size(), Vector3(2, 2, 6));
    EXPECT_TRUE(b.contains({0.9f, 0, 22.9f}));
    EXPECT_FALSE(b.contains({1.1f, 0, 20}));
}

TEST_F(PhysicsTest, RaysThatCannotHitFindNothing) {
    Box("box", {0, 0, 5});
    SceneObject* ball = SceneObject::create("ball");
    ball->add<SphereCollider>()->setRadius(2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RaycastHit hit;
    std::array<RaycastHit, 4> buffer;
    struct Case {
        const char* what;
        Ray ray;
        float distance;
    };
    Ray zero({0, 0, -10}, Vector3::zero());
    Ray nanDirection;
    nanDirection.origin = {0, 0, -10};
    nanDirection.direction = {nan, 0, 1};
    for (const Case& c : {Case{"zero direction", zero, 100}, Case{"NaN direction", nanDirection, 100},
                          Case{"NaN distance", Forward({0, 0, -10}), nan},
                          Case{"negative distance", Forward({0, 0, -10}), -1}}) {
        EXPECT_FALSE(Physics::raycast(c.ray, hit, c.distance)) << c.what;
        EXPECT_TRUE(Physics::raycastAll(c.ray, c.distance).empty()) << c.what;
        EXPECT_EQ(Physics::raycastNonAlloc(c.ray, buffer, c.distance), 0u) << c.what;
    }
    // A direction of any length is normalised: the distance stays in world units.
    Ray longer;
    longer.origin = {0, 0, -10};
    longer.direction = {0, 0, 7};
    ASSERT_TRUE(Physics::raycast(longer, hit));
    EXPECT_FLOAT_EQ(hit.distance, 8.0f);
    // A ray that starts inside the ball does not hit the ball, only the box beyond it.
    ASSERT_TRUE(Physics::raycast(Forward({0, 0, 0}), hit));
    EXPECT_EQ(hit.collider->sceneObject()->name(), "box");
}

TEST_F(PhysicsTest, OnlyLiveCollidersAreFound) {
    BoxCollider* box = Box("box", {0, 0, 5});
    const Ray ray = Forward({0, 0, 0});
    EXPECT_TRUE(Physics::raycast(ray));
    box->setEnabled(false);
    EXPECT_FALSE(Physics::raycast(ray));
    box->setEnabled(true);
    box->sceneObject()->setActive(false);
    EXPECT_FALSE(Physics::raycast(ray));
    EXPECT_FALSE(Physics::checkSphere({0, 0, 5}, 1));
    box->sceneObject()->setActive(true);
    EXPECT_TRUE(Physics::raycast(ray));
    // A copy is a collider of its own; destroying the original leaves only the copy.
    SceneObject* copy = SceneObject::copy(box->sceneObject());
    EXPECT_EQ(Physics::raycastAll(ray).size(), 2u);
    Object::destroyImmediate(box->sceneObject());
    std::vector<RaycastHit> left = Physics::raycastAll(ray);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].collider->sceneObject(), copy);
    EXPECT_EQ(Physics::colliders().size(), 1u);
}

TEST_F(PhysicsTest, ACameraPicksTheColliderUnderAScreenPoint) {
    Screen::setSize(800, 600);
    SceneObject* eye = SceneObject::create("camera");
    Camera* cam = eye->add<Camera>();
    Box("left", {-3, 0, 10}, 8);
    Box("right", {3, 0, 10}, 8);
    Box("behind", {3, 0, 20}, 0);
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::raycast(cam->screenPointToRay(cam->worldToScreenPoint({3, 0, 9.5f})), hit, 100, 256));
    EXPECT_EQ(hit.collider->sceneObject()->name(), "right");
    EXPECT_EQ(hit.point, Vector3(3, 0, 9.5f));
    ASSERT_TRUE(Physics::raycast(cam->screenPointToRay(cam->worldToScreenPoint({3, 0, 19.5f})), hit, 100, 1));
    EXPECT_EQ(hit.collider->sceneObject()->name(), "behind");
    EXPECT_FALSE(Physics::raycast(cam->screenPointToRay({400, 300, 0}), hit, 100, 256));
}

TEST_F(PhysicsTest, SphereTestsTouchEveryShapeKindOnTheMaskedLayers) {
    Box("box", {0, 0, 0}, 3, {2, 2, 2});
    SceneObject* s = SceneObject::create("sphere");
    s->transform()->setPosition({10, 0, 0});
    s->add<SphereCollider>();
    SceneObject* c = SceneObject::create("capsule");
    c->transform()->setPosition({20, 0, 0});
    c->add<CapsuleCollider>();  // along y, tips at y -1 and 1
    Mesh* cube = Cube();
    SceneObject* m = SceneObject::create("mesh");
    m->transform()->setPosition({30, 0, 0});
    m->add<MeshCollider>()->setSharedMesh(cube);
    struct Case {
        Vector3 center;
        float radius;
        int32_t mask;
        bool expected;
    };
    const Case cases[] = {
        {{2.4f, 0, 0}, 1.5f, -1, true},   {{2.6f, 0, 0}, 1.5f, -1, false},    {{2.4f, 0, 0}, 1.5f, 1, false},
        {{2.4f, 0, 0}, 1.5f, 8, true},    {{2.1f, 2.1f, 0}, 1.5f, -1, false},  // box corner is 1.56 away
        {{11.4f, 0, 0}, 1.0f, -1, true},  {{11.6f, 0, 0}, 1.0f, -1, false},   {{20, 1.9f, 0}, 1.0f, -1, true},
        {{20, 2.1f, 0}, 1.0f, -1, false}, {{21.4f, 0, 0}, 1.0f, -1, true},    {{31.4f, 0, 0}, 1.0f, -1, true},
        {{31.6f, 0, 0}, 1.0f, -1, false}, {{5, 0, 0}, -1.0f, -1, false},      {{5, 0, 0}, 0.0f, -1, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Physics::checkSphere(k.center, k.radius, k.mask), k.expected)
            << k.center.x << "," << k.center.y << " r " << k.radius << " mask " << k.mask;
    Object::destroyImmediate(cube);
}

TEST_F(PhysicsTest, MeshCollidersHitTheirTrianglesFromEitherSide) {
    Mesh* cube = Cube();
    SceneObject* o = SceneObject::create("mesh");
    o->transform()->setPosition({0, 0, 10});
    o->transform()->setLocalScale({2, 2, 2});
    auto* mc = o->add<MeshCollider>();
    mc->setSharedMesh(cube);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Forward({0.3f, 0.2f, 0}), hit));
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);
    EXPECT_EQ(hit.normal, Vector3::back());
    EXPECT_EQ(hit.collider, mc);
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_LT(hit.triangleIndex, 12);
    // From inside the surface is hit on its far side, facing the ray.
    ASSERT_TRUE(Physics::raycast(Forward({0, 0, 10}), hit));
    EXPECT_FLOAT_EQ(hit.distance, 1.0f);
    EXPECT_EQ(hit.normal, Vector3::back());
    // Past the edge nothing; the bounds follow the scale.
    EXPECT_FALSE(Physics::raycast(Forward({1.1f, 0, 0})));
    EXPECT_EQ(mc->bounds().size(), Vector3(2, 2, 2));
    // Replacing the mesh's vertices moves the shape (and its box) at once.
    std::vector<Vector3> v = cube->vertices();
    for (Vector3& p : v) p = p * 4.0f;
    ASSERT_TRUE(cube->setVertices(v));
    EXPECT_TRUE(Physics::raycast(Forward({3, 0, 0})));
    EXPECT_EQ(mc->bounds().size(), Vector3(8, 8, 8));
    // A mesh without triangles, a destroyed mesh: nothing to hit.
    Object::destroyImmediate(cube);
    EXPECT_EQ(mc->sharedMesh(), nullptr);
    EXPECT_FALSE(Physics::raycast(Forward({0, 0, 0})));
    EXPECT_FALSE(Physics::checkSphere({0, 0, 10}, 100));
}

}  // namespace
