// The billboard size property following the billboard's world scale, frame by frame.
#include "model_runtime/CVornEffectMeshBBRDRefresh.h"

#include "engine/Transform.h"
#include "tests/model_runtime/TrackFixture.h"

namespace {

using namespace TrackTest;

class BillboardRefresh : public TrackFixture {
protected:
    // A billboard under a parent, its size property (0.5, 0.5, 0, 1), as the importer leaves it.
    SceneObject* Billboard(const std::string& prop = "_bbrdScale") {
        parent = SceneObject::create("bone");
        SceneObject* obj = SceneObject::create("flare", parent->transform());
        auto* r = obj->add<MeshRenderer>();
        Material* m = NewMaterial("Kor/bbrd");
        m->setVector("_bbrdScale", Vector4(0.5f, 0.5f, 0, 1));
        r->setSharedMaterial(m);
        auto* refresh = obj->add<CVornEffectMeshBBRDRefresh>();
        refresh->_Render = r;
        refresh->_name = prop;
        return obj;
    }
    SceneObject* parent = nullptr;
};

TEST_F(BillboardRefresh, TheSizeFollowsTheWorldScale) {
    SceneObject* obj = Billboard();
    Settle();
    Material* m = obj->get<Renderer>()->material();
    m->setWriteLogging(true);
    struct Row {
        Vector3 parentScale;
        Vector4 size;
        size_t writes;
    } rows[] = {
        {{1, 1, 1}, {0.5f, 0.5f, 0, 1}, 0},     // the scale it was built at: nothing
        {{2, 2, 2}, {1, 1, 0, 1}, 1},           //
        {{2, 2, 2}, {1, 1, 0, 1}, 1},           // unchanged: not written again
        {{2.0004f, 2, 2}, {1, 1, 0, 1}, 1},     // under 0.001 in sum
        {{0, 1, 1}, {0.5f, 0.5f, 0, 1}, 2},     // a flat scale counts as (1, 1, 1)
        {{3, 1, 0.5f}, {1.5f, 0.5f, 0, 1}, 3},  //
        {{-2, 2, 2}, {-1, 1, 0, 1}, 4},         // a mirror keeps its sign
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.parentScale.x);
        parent->transform()->setLocalScale(r.parentScale);
        Settle();
        EXPECT_EQ(m->getVector("_bbrdScale"), r.size);
        EXPECT_EQ(m->writeLog().size(), r.writes);
    }
}

TEST_F(BillboardRefresh, MissingNameOrPropertyOrRenderer) {
    // No property name: reported, and the billboard is left as built.
    SceneObject* unnamed = Billboard("");
    // A name the shader lacks: the size starts from (1, 1, 1, 1).
    SceneObject* foreign = Billboard("_size");
    // No renderer: nothing to refresh.
    SceneObject* bare = SceneObject::create("bare");
    bare->add<CVornEffectMeshBBRDRefresh>()->_name = "_bbrdScale";
    Settle();
    EXPECT_TRUE(log.contains(LogType::Error, "no size property named on flare"));
    for (SceneObject* o : {unnamed, foreign, bare}) o->transform()->setLocalScale({2, 2, 2});
    Settle();
    EXPECT_EQ(unnamed->get<Renderer>()->material()->getVector("_bbrdScale"), Vector4(0.5f, 0.5f, 0, 1));
    EXPECT_EQ(foreign->get<Renderer>()->material()->getVector("_size"), Vector4(2, 2, 2, 1));
}

TEST_F(BillboardRefresh, ACopyRefreshesItsOwnRenderer) {
    SceneObject* tpl = Billboard();
    parent->setActive(false);
    SceneObject* copy = SceneObject::copy(parent);
    copy->setActive(true);
    SceneObject* flare = copy->transform()->child(0)->sceneObject();
    EXPECT_EQ(flare->get<CVornEffectMeshBBRDRefresh>()->_Render.get(), flare->get<Renderer>());
    Settle();
    copy->transform()->setLocalScale({4, 4, 4});
    Settle();
    EXPECT_EQ(flare->get<Renderer>()->material()->getVector("_bbrdScale"), Vector4(2, 2, 0, 1));
    EXPECT_EQ(tpl->get<Renderer>()->sharedMaterial()->getVector("_bbrdScale"), Vector4(0.5f, 0.5f, 0, 1));
}

}  // namespace
