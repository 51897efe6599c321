/*
 * Checks the transform hierarchy by comparing world values with matrices and positions worked out
 * by hand. Most tests start from a three-level chain of rotated, unevenly scaled objects, because
 * that shape shows up mistakes in the order of scale, rotation and translation. Others build small
 * hierarchies of their own, where each expected number can be followed by eye. They cover world
 * and local setters, parent changes, reparenting, directions, sibling order and look-ups.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// The tolerance is absolute and applies to each axis separately, so a failure names the axis that
// is off. The line reported is in here, not in the calling test.
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class TransformTest : public EngineTest {
protected:
    // Three levels with rotation and non-uniform scale.
    void SetUp() override {
        EngineTest::SetUp();
        a = SceneObject::create("a")->transform();
        b = SceneObject::create("b", a)->transform();
        c = SceneObject::create("c", b)->transform();
        a->setLocalPosition({1, 2, 3});
        a->setLocalRotation(Quaternion::euler(0, 90, 0));
        a->setLocalScale({2, 1, 1});
        b->setLocalPosition({0, 1, 1});
        b->setLocalRotation(Quaternion::euler(30, 0, 10));
        b->setLocalScale({1, 3, 1});
        c->setLocalPosition({1, 0, 0});
        // c gets no scale of its own, which is why the expected matrix below uses {1, 1, 1} for
        // it.
        c->setLocalRotation(Quaternion::euler(0, 0, 45));
    }
    Transform *a, *b, *c;
};

TEST_F(TransformTest, WorldAndLocalRoundTrips) {
    // World = the composition of the local TRS matrices.
    Matrix4x4 expected = Matrix4x4::trs({1, 2, 3}, Quaternion::euler(0, 90, 0), {2, 1, 1}) *
                         Matrix4x4::trs({0, 1, 1}, Quaternion::euler(30, 0, 10), {1, 3, 1}) *
                         Matrix4x4::trs({1, 0, 0}, Quaternion::euler(0, 0, 45), {1, 1, 1});
    EXPECT_TRUE(c->localToWorldMatrix() == expected);
    expectNear(c->position(), expected.getPosition());
    // a scales (0, 1, 1) by (2, 1, 1), which changes nothing as x is 0; the 90 degree yaw makes it
    // (1, 1, 0), and adding (1, 2, 3) gives (2, 3, 3).
    expectNear(b->position(), {2, 3, 3});  // scaled, rotated, then moved
    // World rotation is the product of the local rotations, parent first; the uneven scales play
    // no part in it.
    EXPECT_TRUE(c->rotation() ==
                Quaternion::euler(0, 90, 0) * Quaternion::euler(30, 0, 10) * Quaternion::euler(0, 0, 45));

    // Setting world values lands on the same local values.
    Vector3 wp = c->position();
    Quaternion wr = c->rotation();
    // Wrecks the local values first, so the checks pass only if the world setters really work them
    // out again.
    c->setLocalPosition({9, 9, 9});
    c->setLocalRotation(Quaternion::identity());
    c->setPosition(wp);
    c->setRotation(wr);
    expectNear(c->localPosition(), {1, 0, 0});
    EXPECT_TRUE(c->localRotation() == Quaternion::euler(0, 0, 45));

    // Points and the inverse matrix.
    Vector3 p{0.3f, -2, 5};
    expectNear(c->inverseTransformPoint(c->transformPoint(p)), p, 1e-3f);
    EXPECT_TRUE(c->worldToLocalMatrix() * c->localToWorldMatrix() == Matrix4x4::identity());
    expectNear(c->transformDirection(Vector3::forward()), c->forward());
}

TEST_F(TransformTest, CacheFollowsParentChanges) {
    // Reading the position before the parent moves means a world value kept from this call would
    // be caught as stale below.
    Vector3 before = c->position();
    a->setLocalPosition({11, 2, 3});
    expectNear(c->position(), before + Vector3(10, 0, 0));
    a->setLocalRotation(Quaternion::identity());
    a->setLocalScale({1, 1, 1});
    b->setLocalRotation(Quaternion::identity());
    b->setLocalScale({1, 1, 1});
    // With no rotation or scale left, the offsets simply add up: (11, 2, 3) + (0, 1, 1) + (1, 0,
    // 0).
    expectNear(c->position(), {12, 3, 4});
}

TEST_F(TransformTest, ReparentKeepingWorldOrLocal) {
    Vector3 wp = c->position();
    Quaternion wr = c->rotation();
    c->setParent(nullptr);
    expectNear(c->position(), wp);
    EXPECT_TRUE(c->rotation() == wr);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(b->childCount(), 0u);
    c->setParent(a);
    expectNear(c->position(), wp);
    EXPECT_TRUE(c->rotation() == wr);
    c->setParent(b, false);
    // Under a, c's local position was a's inverse applied to wp. Passing false carries those
    // numbers over to b, so the world position may change.
    expectNear(c->localPosition(), a->inverseTransformPoint(wp));  // local values kept
    expectNear(c->position(), b->transformPoint(c->localPosition()));
    // Cycles are refused.
    a->setParent(c);
    // c sits under b, which sits under a, so accepting the call would close a loop; a stays a
    // root.
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(log.contains(LogType::Error, "descendant"));
}

TEST_F(TransformTest, LossyScaleEulerAndDirections) {
    Transform* t = SceneObject::create("t")->transform();
    Transform* u = SceneObject::create("u", t)->transform();
    t->setLocalScale({2, 3, 4});
    u->setLocalScale({0.5f, 2, 1});
    // Without rotation the scales multiply per axis: 2 * 0.5, 3 * 2, 4 * 1.
    expectNear(u->lossyScale(), {1, 6, 4});
    t->setEulerAngles({0, 90, 0});
    expectNear(t->forward(), Vector3::right());
    expectNear(t->right(), Vector3::back());
    expectNear(t->eulerAngles(), {0, 90, 0}, 1e-3f);
    t->setForward({0, 0, -1});
    expectNear(t->forward(), {0, 0, -1});
    expectNear(t->up(), Vector3::up());
    t->setLocalEulerAngles({10, 20, 30});
    expectNear(t->localEulerAngles(), {10, 20, 30}, 1e-3f);
    t->lookAt(Vector3{5, 0, 0});
    expectNear(t->forward(), Vector3::right());
}

TEST_F(TransformTest, RotateAndTranslateSpaces) {
    Transform* t = SceneObject::create("t")->transform();
    t->setRotation(Quaternion::euler(0, 90, 0));
    t->translate({0, 0, 1}, Space::Self);
    // The yaw turned local +Z to world +X, so one unit forward in Self space moves along x.
    expectNear(t->position(), {1, 0, 0});
    t->translate({0, 0, 1}, Space::World);
    expectNear(t->position(), {1, 0, 1});
    t->rotate({1, 0, 0}, 90, Space::World);  // world X: forward (+X) stays
    expectNear(t->forward(), Vector3::right());
    t->rotate({0, 90, 0}, Space::Self);
    // After the first yaw, right pointed to -Z, and the world X turn lifted it to +Y. A further 90
    // degree yaw in Self space swings forward onto that axis.
    expectNear(t->forward(), Vector3::up());  // the old right, which the world turn made +Y
}

TEST_F(TransformTest, ChildrenOrderAndLookUps) {
    Transform* p = SceneObject::create("p")->transform();
    Transform* x = SceneObject::create("x", p)->transform();
    Transform* y = SceneObject::create("y", p)->transform();
    Transform* z = SceneObject::create("z", p)->transform();
    Transform* deep = SceneObject::create("deep", y)->transform();
    EXPECT_EQ(p->childCount(), 3u);
    EXPECT_EQ(y->siblingIndex(), 1);
    z->setAsFirstSibling();
    EXPECT_EQ(p->child(0), z);
    EXPECT_EQ(p->child(1), x);
    // An index past the end is clamped: z, x, y becomes z, y, x.
    x->setSiblingIndex(5);
    EXPECT_EQ(p->child(2), x);
    EXPECT_EQ(p->child(3), nullptr);
    EXPECT_EQ(p->find("y/deep"), deep);
    // find follows a path from p's direct children, so a grandchild needs its parent's name in
    // front; findDeep searches the levels below and respects case.
    EXPECT_EQ(p->find("deep"), nullptr);
    EXPECT_EQ(p->childByName("deep"), nullptr);
    EXPECT_EQ(p->findDeep("deep"), deep);
    EXPECT_EQ(p->findDeep("Deep"), nullptr);
    EXPECT_TRUE(deep->isChildOf(p));
    EXPECT_EQ(deep->root(), p);
}

}  // namespace
