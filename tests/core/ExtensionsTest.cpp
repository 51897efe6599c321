/*
 * Exercises helpers that change one part of a transform, an object's active flag or its layer, and
 * small lookups that give null or zero when nothing is found. The transform tests put a child
 * under a moved, scaled or turned parent, so that local and world values differ and a setter
 * working in the wrong space is caught. The flag and layer tests check that setting the current
 * value again does nothing. Steps within a test build on the state left by the ones before, so
 * their order matters.
 */
#include "core/Extensions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/EngineObjectExtention.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// Counts the enable and disable callbacks, which shows whether a call really changed the state or
// was skipped.
class ActivationCounter : public Behaviour {
public:
    void onEnabled() override { ++enabled; }
    void onDisabled() override { ++disabled; }
    int enabled = 0;
    int disabled = 0;
};

class ExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
};

// Compares within 0.001 per axis, because positions and angles that pass through a parent's
// transform pick up float rounding.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(ExtensionsTest, SingleAxisSettersKeepTheOtherTwo) {
    SceneObject* parent = SceneObject::create("parent");
    SceneObject* child = SceneObject::create("child", parent->transform());
    Transform* p = parent->transform();
    Transform* c = child->transform();
    // The parent's offset and scale turn a local x into 10 + 2 * x in the world, so the two spaces
    // cannot be confused.
    Extensions::ESetPosition(p, 10, 0, 0);
    Extensions::ESetLocalScale(p, 2, 2, 2);
    Extensions::ESetLocalPosition(c, Vector3(1, 2, 3));

    Extensions::ESetLocalPositionY(c, 7);
    ExpectNear(c->localPosition(), Vector3(1, 7, 3));
    Extensions::ESetLocalPositionX(c, -1);
    Extensions::ESetLocalPositionZ(c, 0.5f);
    ExpectNear(c->localPosition(), Vector3(-1, 7, 0.5f));

    // Before this call the child is at local (-1, 7, 0.5), which is (10 - 2, 14, 1) in the world.
    // Only the 14 may change.
    Extensions::ESetPositionY(c, 100);  // world: x and z stay where they are in the world
    ExpectNear(c->position(), Vector3(8, 100, 1));
    Extensions::ESetPositionX(c, 0);
    Extensions::ESetPositionZ(c, -4);
    ExpectNear(c->position(), Vector3(0, 100, -4));

    Extensions::ESetLocalScaleX(c, 3);
    Extensions::ESetLocalScaleZ(c, 5);
    // The y scale was never set, so it still has its initial 1.
    ExpectNear(c->localScale(), Vector3(3, 1, 5));
    Extensions::ESetLocalScaleY(c, 4);
    ExpectNear(c->localScale(), Vector3(3, 4, 5));
}

TEST_F(ExtensionsTest, EulerAndRotationSetters) {
    SceneObject* parent = SceneObject::create("parent");
    SceneObject* child = SceneObject::create("child", parent->transform());
    Transform* p = parent->transform();
    Transform* c = child->transform();
    Extensions::ESetEulerAngles(p, 0, 90, 0);
    Extensions::ESetLocalEulerAngles(c, 10, 20, 30);
    Extensions::ESetLocalEulerAnglesY(c, 45);
    ExpectNear(c->localEulerAngles(), Vector3(10, 45, 30));
    Extensions::ESetLocalEulerAnglesX(c, 0);
    Extensions::ESetLocalEulerAnglesZ(c, 0);
    ExpectNear(c->localEulerAngles(), Vector3(0, 45, 0));
    ExpectNear(c->eulerAngles(), Vector3(0, 135, 0));  // through the parent's 90
    // The parent keeps its 90 degrees, so a world angle of 180 is reached with a local angle of
    // 90.
    Extensions::ESetEulerAnglesY(c, 180);
    ExpectNear(c->eulerAngles(), Vector3(0, 180, 0));
    ExpectNear(c->localEulerAngles(), Vector3(0, 90, 0));
    Extensions::ESetEulerAnglesX(c, 30);
    Extensions::ESetEulerAnglesZ(c, 10);
    ExpectNear(c->eulerAngles(), Vector3(30, 180, 10));

    Extensions::ESetRotation(c, 0, 0, 0);
    ExpectNear(c->eulerAngles(), Vector3(0, 0, 0));
    // The local setter takes either a quaternion or Euler angles. Ten degrees under the parent's
    // 90 read as 100 in the world.
    Extensions::ESetLocalRotation(c, Quaternion::euler(Vector3(0, 10, 0)));
    ExpectNear(c->eulerAngles(), Vector3(0, 100, 0));
    Extensions::ESetLocalRotation(c, Vector3(0, 20, 0));
    ExpectNear(c->localEulerAngles(), Vector3(0, 20, 0));
    Extensions::ESetRotation(c, Quaternion::identity());
    // Facing along the world axes under a parent turned by 90 needs a local turn of -90, which is
    // read back as 270.
    ExpectNear(c->localEulerAngles(), Vector3(0, 270, 0));

    Extensions::ESetPositionX(nullptr, 1);  // a null transform is ignored
}

TEST_F(ExtensionsTest, ESetActiveActsOnTheOwnFlagOnlyOnChange) {
    SceneObject* parent = SceneObject::create("parent");
    SceneObject* child = SceneObject::create("child", parent->transform());
    auto* counter = child->add<ActivationCounter>();
    // The object is active when the component is added, so the first enable callback has already
    // come.
    EXPECT_EQ(counter->enabled, 1);
    parent->setActive(false);
    EXPECT_EQ(counter->disabled, 1);

    Extensions::ESetActive(child, true);  // already active itself: nothing happens
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // The own flag changes although the parent is inactive, so the child stays off when the parent
    // comes back and the enable count remains 1.
    Extensions::ESetActive(child, false);
    EXPECT_FALSE(child->activeSelf());
    parent->setActive(true);
    EXPECT_EQ(counter->enabled, 1);
    Extensions::ESetActive(child, true);
    EXPECT_EQ(counter->enabled, 2);
    Extensions::ESetActive(child, true);
    EXPECT_EQ(counter->enabled, 2);
}

TEST_F(ExtensionsTest, ESetLayerOnChangeOnlyWithOptionalChildren) {
    SceneObject* root = SceneObject::create("root");
    SceneObject* a = SceneObject::create("a", root->transform());
    SceneObject* b = SceneObject::create("b", a->transform());
    // An inactive object further down shows later that the layer change reaches those as well.
    b->setActive(false);
    a->setLayer(Layers::kPlayer);

    Extensions::ESetLayer(root, 0, true);  // the current layer: differing children stay
    EXPECT_EQ(a->layer(), Layers::kPlayer);

    // Without the children flag only the root changes, even though its layer is a new one.
    Extensions::ESetLayer(root, Layers::kUI, false);
    EXPECT_EQ(root->layer(), Layers::kUI);
    EXPECT_EQ(a->layer(), Layers::kPlayer);

    Extensions::ESetLayer(root, "IgnoreRender", true);  // every descendant, inactive ones too
    EXPECT_EQ(root->layer(), Layers::kIgnoreRender);
    EXPECT_EQ(a->layer(), Layers::kIgnoreRender);
    EXPECT_EQ(b->layer(), Layers::kIgnoreRender);

    // An unknown layer name and a negative number are both ignored, leaving the root on its
    // previous layer.
    Extensions::ESetLayer(root, "NoSuchLayer", true);
    Extensions::ESetLayer(root, -3, true);
    EXPECT_EQ(root->layer(), Layers::kIgnoreRender);
}

// Stands in for the legacy animation component: clip states by name.
class StatesByName : public Behaviour {
public:
    struct State {
        std::string name;
    };
    // Returns a pointer into the vector, valid only while the vector is not resized, or null when
    // no state has that name.
    State* state(std::string_view name) {
        for (State& s : states)
            if (s.name == name) return &s;
        return nullptr;
    }
    std::vector<State> states{{"idle"}, {"run"}};
};

TEST_F(ExtensionsTest, GetAnimationStateByName) {
    auto* anim = SceneObject::create("model")->add<StatesByName>();
    EXPECT_EQ(Extensions::GetAnimationState(anim, "run"), &anim->states[1]);
    EXPECT_EQ(Extensions::GetAnimationState(anim, "jump"), nullptr);
    // The cast gives the null pointer a component type, which a bare nullptr lacks.
    EXPECT_EQ(Extensions::GetAnimationState(static_cast<StatesByName*>(nullptr), "run"), nullptr);
}

TEST_F(ExtensionsTest, GetValueAndIsNull) {
    std::map<std::string, int> m{{"a", 3}};
    EXPECT_EQ(Extensions::GetValue(m, "a"), 3);
    // A missing key yields the value type's zero: 0 for an int here, and null for a pointer below.
    EXPECT_EQ(Extensions::GetValue(m, "b"), 0);
    std::map<int, SceneObject*> objs;
    EXPECT_EQ(Extensions::GetValue(objs, 1), nullptr);

    SceneObject* o = SceneObject::create("o");
    WeakRef<SceneObject> ref(o);
    EXPECT_FALSE(EngineObjectExtention::IsNull(ref));
    // Destroys the object at once, so the weak reference must already count as null on the next
    // line.
    Object::destroyImmediate(o);
    EXPECT_TRUE(EngineObjectExtention::IsNull(ref));
    // A reference that was never set counts as null too, as does a plain nullptr.
    EXPECT_TRUE(EngineObjectExtention::IsNull(WeakRef<SceneObject>()));
    EXPECT_TRUE(EngineObjectExtention::IsNull(nullptr));
}

}  // namespace
