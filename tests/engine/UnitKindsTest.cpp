// The small unit components: controller moves and ground checks, flat polygons, audio sources,
// bodies and navigation agents.
#include <cmath>
#include <limits>

#include "engine/AudioSource.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/NavigationAgent.h"
#include "engine/PolygonCollider2D.h"
#include "engine/Rigidbody.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"

namespace {

class UnitKindsTest : public EngineTest {};

// Height above the floor is changed in steps, so the grounded state is checked before any move, in
// the air, just over the floor, and past its edge.
TEST_F(UnitKindsTest, AControllerIsGroundedOnlyWhenAColliderLiesJustBelowIt) {
    SceneObject* floor = SceneObject::create("floor");
    // The box is 1 high and centred at -0.5, so its top face lies at y 0 and the hero's y reads
    // directly as its height above the floor.
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->add<BoxCollider>()->setSize({10, 1, 10});
    SceneObject* hero = SceneObject::create("hero");
    hero->transform()->setPosition({0, 3, 0});
    auto* cc = hero->add<CharacterController>();
    cc->setCenter({0, 1, 0});  // the capsule's bottom sits at the object's position
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_EQ(cc->move({0, -1, 0}), CollisionFlags::None);  // bottom at 2: in the air
    EXPECT_FALSE(cc->isGrounded());
    // From y 2 the move leaves 0.05, and x 1 is still over the floor, which spans -5 to 5. The
    // small gap still counts as ground.
    EXPECT_EQ(cc->move({1, -1.95f, 0}), CollisionFlags::Below);  // bottom 0.05 above the floor
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_EQ(hero->transform()->position(), Vector3(1, 0.05f, 0));
    EXPECT_EQ(cc->lastMotion(), Vector3(1, -1.95f, 0));
    // x goes from 1 to 21 while the height stays 0.05, so only the missing floor can clear the
    // grounded state.
    cc->move({20, 0, 0});  // off the edge
    EXPECT_FALSE(cc->isGrounded());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A motion that is not finite is refused whole: the position keeps its last value and an error
    // is logged.
    EXPECT_EQ(cc->move({nan, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(hero->transform()->position(), Vector3(21, 0.05f, 0));
    EXPECT_TRUE(log.contains(LogType::Error, "finite motion"));
    // The behaviour base finds it as the object's collider too.
    EXPECT_EQ(hero->get<Collider>(), cc);
}

TEST_F(UnitKindsTest, PolygonsContainPointsByTheEvenOddRuleWithTheirOffsetAndTransform) {
    SceneObject* o = SceneObject::create("poly");
    auto* poly = o->add<PolygonCollider2D>();
    // A "U": the notch between x 1 and 2 above y 1 is outside.
    ASSERT_TRUE(poly->setPoints({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}));
    struct Case {
        Vector2 p;
        bool inside;
    };
    // By the even-odd rule, a ray to the right of (0.5, 2) crosses the edges at x 1, 2 and 3, an
    // odd count, so the point is inside. From (1.5, 2) it crosses two and the point is outside.
    // The last case lies on the left edge, which counts as inside.
    for (const Case& c : {Case{{0.5f, 2}, true}, Case{{1.5f, 2}, false}, Case{{1.5f, 0.5f}, true},
                          Case{{2.5f, 2.9f}, true}, Case{{3.5f, 1}, false}, Case{{0, 1.5f}, true}})
        EXPECT_EQ(poly->containsLocal(c.p), c.inside) << c.p.x << "," << c.p.y;
    // The offset moves the outline to x 10..13, so the arm's point is now found at 10.5 and no
    // longer at 0.5.
    poly->setOffset({10, 0});
    EXPECT_TRUE(poly->containsLocal({10.5f, 2}));
    EXPECT_FALSE(poly->containsLocal({0.5f, 2}));
    // World points are taken back through the transform and then the offset: (21, 4) halves to
    // (10.5, 2), which is (0.5, 2) in the outline, while (23, 4) becomes (1.5, 2), in the notch.
    o->transform()->setPosition({0, 0, 5});
    o->transform()->setLocalScale({2, 2, 2});
    EXPECT_TRUE(poly->overlapPoint({21, 4, 5}));
    EXPECT_FALSE(poly->overlapPoint({23, 4, 5}));
    const Bounds b = poly->bounds();
    // x runs from 10 * 2 to 13 * 2 and y from 0 to 3 * 2; the polygon is flat, so both corners
    // share the object's z.
    EXPECT_EQ(b.min(), Vector3(20, 0, 5));
    EXPECT_EQ(b.max(), Vector3(26, 6, 5));
    // Bad points leave the old ones.
    EXPECT_FALSE(poly->setPoints({{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {1, 1}}));
    EXPECT_EQ(poly->points().size(), 8u);
    // Fewer than three points enclose nothing.
    ASSERT_TRUE(poly->setPoints({{0, 0}, {1, 1}}));
    // The offset of 10 still applies, so this point is the middle of the segment between the two
    // points.
    EXPECT_FALSE(poly->containsLocal({10.5f, 0.5f}));
}

TEST_F(UnitKindsTest, AudioSourcesPlayOnTheirFirstEnablingAndStopWhenDisabled) {
    auto* clip = new AudioClip("hit", "bytes");
    SceneObject* o = SceneObject::create("speaker");
    // Inactive first, so that the source wakes only after it has its clip to play.
    o->setActive(false);
    auto* s = o->add<AudioSource>();
    s->setClip(clip);
    EXPECT_FALSE(s->isPlaying());
    o->setActive(true);  // wakes: plays on awake
    EXPECT_TRUE(s->isPlaying());
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->setEnabled(true);  // no second wake
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());
    // With play on awake left on, the copy could start by itself and hide whether the playing
    // state had been copied.
    s->setPlayOnAwake(false);
    SceneObject* copy = SceneObject::copy(o);
    EXPECT_FALSE(copy->get<AudioSource>()->isPlaying());  // the playing state is not copied
    EXPECT_EQ(copy->get<AudioSource>()->clip(), clip);
    s->setVolume(3);
    EXPECT_EQ(s->volume(), 1.0f);
    s->setVolume(std::nanf(""));
    EXPECT_EQ(s->volume(), 1.0f);
    // The source must not keep a pointer to the destroyed clip; its getter reads null from here
    // on.
    Object::destroyImmediate(clip);
    EXPECT_EQ(s->clip(), nullptr);
    s->stop();
    s->play();  // nothing to play
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.contains(LogType::Warning, "has no clip"));
}

TEST_F(UnitKindsTest, BodiesAndAgentsRefuseValuesTheyCannotHold) {
    SceneObject* o = SceneObject::create("unit");
    auto* body = o->add<Rigidbody>();
    // Four refused calls, each logging one error and leaving the default in place, which gives the
    // count of 4 below.
    body->setMass(0);
    body->setMass(std::numeric_limits<float>::infinity());
    body->setDrag(-1);
    body->setConstraints(128);
    EXPECT_EQ(body->mass(), 1.0f);
    EXPECT_EQ(body->drag(), 0.0f);
    EXPECT_EQ(body->constraints(), 0);
    EXPECT_EQ(log.count(LogType::Error), 4u);
    body->setVelocity({1, 2, 3});
    EXPECT_EQ(body->velocity(), Vector3(1, 2, 3));  // held: nothing simulates it

    auto* agent = o->add<NavigationAgent>();
    EXPECT_FALSE(agent->setDestination({std::nanf(""), 0, 0}));
    EXPECT_FALSE(agent->hasDestination());
    EXPECT_TRUE(agent->setDestination({5, 0, 5}));
    EXPECT_EQ(agent->destination(), Vector3(5, 0, 5));
    EXPECT_EQ(o->transform()->position(), Vector3::zero());  // no path finding moves it
    // A warp moves the object at once and drops the destination set before it.
    EXPECT_TRUE(agent->warp({1, 0, 1}));
    EXPECT_EQ(o->transform()->position(), Vector3(1, 0, 1));
    EXPECT_FALSE(agent->hasDestination());
}

}  // namespace
