/*
 * Builds small object trees, copies them with SceneObject::copy and compares the copy with its
 * template. The components below carry references of several kinds: weak references to transforms
 * and to another component, plain object pointers and a shared asset. Those handed to the CloneMap
 * in remapReferences must come out pointing at the copied counterparts, while the rest keep their
 * value. The second test covers the active flags and where the copy is placed, which depends on
 * whether a parent is given.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "engine/CloneMap.h"
#include "engine/SceneObject.h"

namespace {

// A shared asset: copies refer to the same one.
struct MeshAsset : Object {
    MeshAsset() : Object("mesh") {}
};

// Renderer-like: a shared mesh, bones and a root bone in the tree.
class BoneRenderer : public Behaviour {
    ENGINE_COMPONENT(BoneRenderer)
    ENGINE_CLONEABLE(BoneRenderer)
public:
    // Works on the copy's own fields, which still hold the template's references when the hook
    // begins; each is replaced by its counterpart from the map. mesh and quality are left alone,
    // so the copy keeps the same asset pointer and the same number. In the test r1 has no partner
    // and r2 no root bone, so remap is given empty references too.
    void remapReferences(const CloneMap& map) override {
        map.remapAll(bones);
        rootBone = map.remap(rootBone);
        partner = map.remap(partner);
    }
    std::vector<WeakRef<Transform>> bones;
    WeakRef<Transform> rootBone;
    WeakRef<BoneRenderer> partner;  // a component reference
    MeshAsset* mesh = nullptr;
    int quality = 0;
};

class ChildList : public Behaviour {
    ENGINE_COMPONENT(ChildList)
    ENGINE_CLONEABLE(ChildList)
public:
    void remapReferences(const CloneMap& map) override { map.remapAll(items); }
    std::vector<SceneObject*> items;
    SceneObject* outside = nullptr;  // not remapped: points outside the tree
};

// Without the ENGINE_CLONEABLE line that the two classes above have, copy skips this component,
// logs a warning and still copies the rest of the object.
class NotCopyable : public Behaviour {};

TEST_F(EngineTest, CopyRemapsReferencesIntoTheCopy) {
    MeshAsset mesh;
    SceneObject* outsideObject = SceneObject::create("outside");
    SceneObject* tmpl = SceneObject::create("Hero");
    tmpl->setLayer(8);
    Transform* hips = SceneObject::create("Hips", tmpl->transform())->transform();
    Transform* spine = SceneObject::create("Spine", hips)->transform();
    Transform* head = SceneObject::create("Head", spine)->transform();
    spine->setLocalPosition({0, 1, 0});
    SceneObject* body = SceneObject::create("Body", tmpl->transform());
    SceneObject* face = SceneObject::create("Face", tmpl->transform());
    auto* r1 = body->add<BoneRenderer>();
    r1->bones = {hips, spine, head};
    r1->rootBone = hips;
    r1->mesh = &mesh;
    r1->quality = 2;
    auto* r2 = face->add<BoneRenderer>();
    r2->bones = {head};
    // The reference crosses from Face to Body, so it can be resolved only by a map that covers the
    // whole tree, not one object at a time.
    r2->partner = r1;
    r2->setEnabled(false);
    // The list sits on the root but names its children, so the hook has to run after the children
    // have been copied, or the map would have no counterpart for them.
    auto* list = tmpl->add<ChildList>();
    list->items = {body, face};
    list->outside = outsideObject;
    tmpl->add<NotCopyable>();

    SceneObject* copy = SceneObject::copy(tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Hero(Clone)");
    EXPECT_EQ(copy->layer(), 8);
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_EQ(copy->transform()->find("Hips")->sceneObject()->name(), "Hips");  // children keep names
    Transform* cHips = copy->transform()->find("Hips");
    Transform* cSpine = copy->transform()->find("Hips/Spine");
    Transform* cHead = copy->transform()->find("Hips/Spine/Head");
    ASSERT_TRUE(cHips && cSpine && cHead);
    EXPECT_NE(cHips, hips);
    EXPECT_EQ(cSpine->localPosition(), Vector3(0, 1, 0));

    auto* c1 = copy->transform()->find("Body")->sceneObject()->get<BoneRenderer>();
    auto* c2 = copy->transform()->find("Face")->sceneObject()->get<BoneRenderer>();
    ASSERT_TRUE(c1 && c2);
    ASSERT_EQ(c1->bones.size(), 3u);
    EXPECT_EQ(c1->bones[0].get(), cHips);
    EXPECT_EQ(c1->bones[1].get(), cSpine);
    EXPECT_EQ(c1->bones[2].get(), cHead);
    EXPECT_EQ(c1->rootBone.get(), cHips);
    EXPECT_EQ(c2->bones[0].get(), cHead);
    EXPECT_EQ(c2->partner.get(), c1);
    EXPECT_EQ(c1->mesh, &mesh);  // shared, not copied
    EXPECT_EQ(c1->quality, 2);
    EXPECT_FALSE(c2->enabled());
    auto* cl = copy->get<ChildList>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->items[0], c1->sceneObject());
    EXPECT_EQ(cl->items[1], c2->sceneObject());
    EXPECT_EQ(cl->outside, outsideObject);
    EXPECT_EQ(copy->get<NotCopyable>(), nullptr);  // a component that cannot be copied is left out
    EXPECT_TRUE(log.contains(LogType::Warning, "cannot be copied"));
    // The template is untouched.
    EXPECT_EQ(r1->bones[0].get(), hips);

    // Destroying the copy leaves the template's references intact, and the copy's read null.
    WeakRef<Transform> copiedBone = c1->bones[1];
    // copiedBone was taken out beforehand because c1 goes away with the copy. It is a weak
    // reference, so it turns empty instead of dangling.
    Object::destroyImmediate(copy);
    EXPECT_FALSE(copiedBone);
    EXPECT_EQ(r1->bones[1].get(), spine);
}

// Active state is kept per object: the copied root and its child each bring their own flag,
// separate from whether their ancestors are active.
TEST_F(EngineTest, CopyTakesActiveStateAndParent) {
    SceneObject* tmpl = SceneObject::create("T");
    SceneObject* kid = SceneObject::create("Kid", tmpl->transform());
    kid->setActive(false);
    tmpl->setActive(false);
    SceneObject* holder = SceneObject::create("Holder");
    holder->transform()->setLocalPosition({5, 0, 0});
    tmpl->transform()->setLocalPosition({1, 0, 0});
    SceneObject* copy = SceneObject::copy(tmpl, holder->transform());
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->transform()->child(0)->sceneObject()->activeSelf());
    EXPECT_EQ(copy->transform()->parent(), holder->transform());
    // Holder stands at x = 5 and the template has local x = 1, so the copy lands at 5 + 1 = 6.
    // This must be checked before Holder is turned further down.
    EXPECT_EQ(copy->transform()->position(), Vector3(6, 0, 0));  // local values kept under the parent
    copy->setActive(true);
    EXPECT_TRUE(copy->activeInHierarchy());
    // Copied to the root from under a parent: where the template stands in the world.
    holder->transform()->setLocalRotation(Quaternion::euler(0, 90, 0));
    SceneObject* nested = SceneObject::create("Nested", holder->transform());
    nested->transform()->setLocalPosition({0, 0, 2});
    // With no parent given, the world pose is kept instead of the local one. Nested has local (0,
    // 0, 2) under a holder at (5, 0, 0) turned 90 degrees about Y, so it stands at (7, 0, 0), and
    // so must the copy.
    SceneObject* atRoot = SceneObject::copy(nested);
    EXPECT_EQ(atRoot->transform()->parent(), nullptr);
    EXPECT_EQ(atRoot->transform()->position(), nested->transform()->position());
    EXPECT_TRUE(atRoot->transform()->rotation() == nested->transform()->rotation());
    // Switching the copied root on did not touch the child's own flag, so the child stays inactive
    // under an active parent.
    EXPECT_FALSE(copy->transform()->child(0)->sceneObject()->activeInHierarchy());
}

}  // namespace
