/*
 * Checks the life cycle of scene objects and components: when hooks run, what references read
 * after a destroy, how look-ups walk the hierarchy, and what outlives a scene. Recorder components
 * push a tagged entry for each hook into one global vector, so a test changes activation or
 * enabling and then compares the whole sequence. Weak references are taken before a destroy, since
 * a raw pointer cannot tell whether its target still exists. Refused calls and throwing hooks are
 * checked through the log that the fixture captures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Layers.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace {

std::vector<std::string> g_events;

// The tag tells instances apart in the shared event list: tag "c" gives "c.created", "c.enabled"
// and so on. It is public because the order test reads it back from the components found.
class Recorder : public Behaviour {
    ENGINE_COMPONENT(Recorder)
public:
    explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
    void onCreated() override { g_events.push_back(tag_ + ".created"); }
    void onEnabled() override { g_events.push_back(tag_ + ".enabled"); }
    void onDisabled() override { g_events.push_back(tag_ + ".disabled"); }
    void onDestroyed() override { g_events.push_back(tag_ + ".destroyed"); }
    std::string tag_;
};

// On an active object the enabled hook runs inside add(), so the exception starts within that
// call.
class Thrower : public Behaviour {
    ENGINE_COMPONENT(Thrower)
public:
    void onEnabled() override { throw std::runtime_error("boom in enable"); }
};

class SceneObjectTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
};

TEST_F(SceneObjectTest, HooksFollowActivationAndEnabling) {
    SceneObject* parent = SceneObject::create("parent");
    parent->setActive(false);
    SceneObject* child = SceneObject::create("child", parent->transform());
    Recorder* r = child->add<Recorder>("c");
    EXPECT_TRUE(g_events.empty());  // inactive hierarchy: nothing yet
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag was set all along; activating the parent is enough to deliver its
    // hooks, created before enabled.
    parent->setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.created", "c.enabled"}));
    r->setEnabled(false);
    r->setEnabled(true);
    parent->setActive(false);
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"c.created", "c.enabled", "c.disabled", "c.enabled", "c.disabled"}));
    g_events.clear();
    // A disabled behaviour is still created on activation, but not enabled.
    r->setEnabled(false);
    Recorder* r2 = child->add<Recorder>("d");
    r2->setEnabled(false);
    parent->setActive(true);
    // The first recorder was created in the earlier activation and is disabled, so it adds
    // nothing. The second was disabled before it ever became active, so it gets created and
    // neither enabled nor disabled.
    EXPECT_EQ(g_events, (std::vector<std::string>{"d.created"}));
}

TEST_F(SceneObjectTest, DestroyedObjectsAndComponentsReadNull) {
    SceneObject* o = SceneObject::create("o");
    SceneObject* kid = SceneObject::create("kid", o->transform());
    WeakRef<SceneObject> ro(o), rk(kid);
    WeakRef<Recorder> rc(kid->add<Recorder>("k"));
    WeakRef<Transform> rt(kid->transform());
    // The request only marks the object, which stays readable until flushDestroys(). The flush
    // then takes the whole subtree with its components, although only the parent was named.
    Object::destroy(o);  // deferred
    EXPECT_TRUE(ro);
    EXPECT_TRUE(o->isDestroyRequested());
    Object::flushDestroys();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rk);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rt);
    EXPECT_EQ(rc.get(), nullptr);
    // An enabled behaviour is disabled before it is destroyed, so clean-up in onDisabled also runs
    // on this path.
    EXPECT_EQ(g_events, (std::vector<std::string>{"k.created", "k.enabled", "k.disabled", "k.destroyed"}));
    EXPECT_EQ(Scene::active()->rootCount(), 0u);

    // Destroying one component leaves the object.
    SceneObject* p = SceneObject::create("p");
    Recorder* a = p->add<Recorder>("a");
    WeakRef<Recorder> ra(a);
    Object::destroyImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_EQ(p->get<Recorder>(), nullptr);
    EXPECT_EQ(p->componentCount(), 0u);  // the transform is apart
    // A transform alone cannot go.
    Object::destroyImmediate(p->transform());
    EXPECT_NE(p->transform(), nullptr);
    EXPECT_TRUE(log.contains(LogType::Error, "transform"));
}

TEST_F(SceneObjectTest, SlotReuseNeverRevivesAReference) {
    SceneObject* o = SceneObject::create("first");
    WeakRef<SceneObject> r(o);
    Object::destroyImmediate(o);
    SceneObject* n = SceneObject::create("second");  // likely reuses the slot
    EXPECT_FALSE(r);
    // Holds even if the new object took over the old slot, so a reference must be told apart by
    // more than its slot.
    EXPECT_NE(WeakRef<SceneObject>(n), r);
}

TEST_F(SceneObjectTest, HookExceptionIsLoggedAndEndsOnlyThatHook) {
    SceneObject* o = SceneObject::create("o");
    o->add<Thrower>();
    // Added after the thrower to show that the exception neither escapes add() nor keeps later
    // components from their hooks.
    o->add<Recorder>("after");
    EXPECT_EQ(g_events, (std::vector<std::string>{"after.created", "after.enabled"}));
    auto entries = log.entries();
    ASSERT_EQ(log.count(LogType::Exception), 1u);
    for (auto& e : entries) {
        if (e.type != LogType::Exception) continue;
        EXPECT_EQ(e.text, "boom in enable");
        // The stack names the component type and the hook, which the exception text alone does not
        // give.
        EXPECT_NE(e.stack.find("Thrower.enabled"), std::string::npos);
    }
}

TEST_F(SceneObjectTest, LayersAndLookUps) {
    EXPECT_EQ(Layers::nameToLayer("Default"), 0);
    EXPECT_GE(Layers::nameToLayer("UI"), 0);
    EXPECT_GE(Layers::nameToLayer("Player"), 0);
    EXPECT_GE(Layers::nameToLayer("IgnoreRender"), 0);
    EXPECT_EQ(Layers::nameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(Layers::layerToName(Layers::nameToLayer("Player")), "Player");
    SceneObject* o = SceneObject::create("o");
    // 40 is out of range and leaves the new object's layer at 0, while 31 is accepted.
    o->setLayer(40);
    EXPECT_EQ(o->layer(), 0);
    o->setLayer(31);
    EXPECT_EQ(o->layer(), 31);

    // Two objects share the name B, one under A and one directly under Root, so the look-ups below
    // depend on search order and path.
    SceneObject* root = SceneObject::create("Root");
    SceneObject* a = SceneObject::create("A", root->transform());
    SceneObject* b = SceneObject::create("B", a->transform());
    SceneObject* b2 = SceneObject::create("B", root->transform());
    Recorder* inB = b->add<Recorder>("b");
    EXPECT_EQ(SceneObject::find("B"), b);  // depth-first: A's subtree comes first
    EXPECT_EQ(SceneObject::find("Root/A/B"), b);
    EXPECT_EQ(SceneObject::find("/Root/B"), b2);
    EXPECT_EQ(SceneObject::find("A/B"), nullptr);  // a path starts at a root
    a->setActive(false);
    EXPECT_EQ(SceneObject::find("B"), b2);  // inactive objects are not found
    EXPECT_EQ(root->getInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->getInChildren<Recorder>(true), inB);
    EXPECT_EQ(b->getInParents<Transform>(), b->transform());
    // B, A and Root: the walk up starts at the object itself and counts B and A although both are
    // inactive by now.
    EXPECT_EQ(b->getAllInParents<Transform>().size(), 3u);
    // With inactive objects included: Root, A and both Bs. Without them, only Root and the second
    // B remain.
    EXPECT_EQ(root->getAllInChildren<Transform>(true).size(), 4u);
    EXPECT_EQ(root->getAllInChildren<Transform>().size(), 2u);
    EXPECT_EQ(b->getByTypeName("Recorder"), inB);
    // Type names are matched with case.
    EXPECT_EQ(b->getByTypeName("recorder"), nullptr);
    EXPECT_EQ(b->getByTypeName("Transform"), b->transform());
}

TEST_F(SceneObjectTest, KeepAcrossLoadsSurvivesUnload) {
    Scene* first = Scene::active();
    SceneObject* kept = SceneObject::create("kept");
    SceneObject* lost = SceneObject::create("lost");
    kept->setKeepAcrossLoads(true);
    WeakRef<SceneObject> rk(kept), rl(lost);
    Scene* second = Scene::create("second");
    // The new scene becomes active before the old one is unloaded, so there is an active scene
    // throughout.
    Scene::setActive(second);
    Scene::unload(first);
    EXPECT_TRUE(rk);
    EXPECT_FALSE(rl);
    EXPECT_EQ(SceneObject::find("kept"), kept);
    SceneObject* child = SceneObject::create("child", kept->transform());
    // Only a root can be kept; asking it of a child is answered with a warning in the log.
    child->setKeepAcrossLoads(true);
    EXPECT_TRUE(log.contains(LogType::Warning, "root objects only"));
}

}  // namespace

namespace {

// The component is already destroyed when its exception reaches the caller of the hook, so the
// report must not depend on reading it.
class SelfDestroyingThrower : public Behaviour {
public:
    void onEnabled() override {
        Object::destroyImmediate(this);
        throw std::runtime_error("after self destroy");
    }
};

TEST_F(SceneObjectTest, HookThatDestroysItselfAndThrowsIsStillLogged) {
    SceneObject* o = SceneObject::create("o");
    o->add<SelfDestroyingThrower>();
    EXPECT_EQ(o->componentCount(), 0u);
    EXPECT_TRUE(log.contains(LogType::Exception, "after self destroy"));
}

}  // namespace

namespace {

TEST_F(SceneObjectTest, ComponentsInChildrenComeDepthFirstPreOrder) {
    SceneObject* r = SceneObject::create("r");
    SceneObject* a = SceneObject::create("a", r->transform());
    SceneObject* a1 = SceneObject::create("a1", a->transform());
    SceneObject* b = SceneObject::create("b", r->transform());
    // Components are added in an order unlike the tree's, so the expected result can only come
    // from the walk, not from creation order.
    b->add<Recorder>("b");
    a1->add<Recorder>("a1");
    r->add<Recorder>("r");
    a->add<Recorder>("a");
    a->add<Recorder>("a-second");
    std::vector<std::string> order;
    for (Recorder* rec : r->getAllInChildren<Recorder>()) order.push_back(rec->tag_);
    EXPECT_EQ(order, (std::vector<std::string>{"r", "a", "a-second", "a1", "b"}));
    EXPECT_EQ(r->getInChildren<Recorder>()->tag_, "r");
    EXPECT_EQ(a1->getInParents<Recorder>()->tag_, "a1");
    std::vector<std::string> up;
    for (Recorder* rec : a1->getAllInParents<Recorder>()) up.push_back(rec->tag_);
    // Nearest object first, but two components on one object keep the order they were added in:
    // "a" before "a-second".
    EXPECT_EQ(up, (std::vector<std::string>{"a1", "a", "a-second", "r"}));
}

}  // namespace
