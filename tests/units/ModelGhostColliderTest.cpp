// Afterimages and baked mesh colliders of a unit wearing an imported hero: afterimages baked from
// the pose at their interval, fading to nothing over their lifetime and destroyed; colliders that
// ray casts hit where the pose stood at the last build, and the inputs that make nothing.
#include "core/Tool.h"
#include "engine/MeshCollider.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/Physics.h"
#include "engine/Ray.h"
#include "engine/Texture.h"
#include "lua/LuaClass.h"
#include "model_runtime/ModelCollider.h"
#include "model_runtime/ModelGhostSystem.h"
#include "tests/units/UnitLooksFixture.h"

namespace {

class Ghosts : public UnitLooksFixture {
protected:
    void TearDown() override {
        Tool::m_startTimeMills = 0;
        UnitLooksFixture::TearDown();
    }
    // One frame of `ms` milliseconds: the engine's frame, then the unit's post-update.
    void Frame(ClientCharacter* u, float ms) {
        Tool::m_startTimeMills += int64_t(ms);
        Step(ms / 1000.0f);
        u->UpdatePost(ms / 1000.0f);
    }
    static float Alpha(const ModelGhost& g) {
        return g._renders.at(0)->sharedMaterial()->getColor("_diffusecolor").a;
    }
};

TEST_F(Ghosts, AfterimagesFreezeThePoseAtTheirIntervalAndFadeOut) {
    SceneObject* holder = SceneObject::create("Client");
    SceneObject* scene =
        SceneObject::create("Scene", SceneObject::create("GameUnit", holder->transform())->transform());
    ClientCharacter* u = Take();
    Attach(u);
    auto* tex = new Texture2D("body", 2, 2);
    Body(u)->setMainTexture(tex);
    u->gameobject->transform()->setLocalPosition({3, 0, 4});
    Tool::m_startTimeMills = 1'700'000'000'000;
    u->EnbaleGenerateGhost(true, 200, 600);
    ModelGhostSystem& sys = *u->GetModelGhostSystem();

    // The first afterimage comes on the first update.
    Frame(u, 20);
    ASSERT_EQ(sys._modelghosts.size(), 1u);
    ModelGhost& first = *sys._modelghosts.front();
    SceneObject* ghost = first._gameobject.get();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->name(), "Ghost");
    EXPECT_EQ(ghost->transform()->parent(), scene->transform());
    EXPECT_EQ(ghost->transform()->localPosition(), Vector3(3, 0, 4));
    EXPECT_EQ(first._model->name(), "Model");
    ASSERT_EQ(first._renders.size(), 1u);
    MeshRenderer* r = first._renders[0].get();
    EXPECT_EQ(r->sceneObject()->name(), Skin(u->_model.get())->sceneObject()->name());
    EXPECT_EQ(r->sharedMaterial()->shader()->name(), "Kor/ghost/blend_z");
    EXPECT_EQ(r->sharedMaterial()->mainTexture(), tex);
    EXPECT_FLOAT_EQ(Alpha(first), 580.0f / 600.0f);

    // The afterimage holds the pose it was made in, while the unit's animation moves on.
    Mesh posed;
    ASSERT_TRUE(Skin(u->_model.get())->bakeMesh(posed));
    Mesh* frozen = r->sceneObject()->get<MeshHolder>()->sharedMesh();
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->vertices(), posed.vertices());

    // Interval 200 and lifetime 600: three alive at a time, each gone when its time is up.
    size_t most = 0;
    WeakRef<SceneObject> firstObj(ghost);
    WeakRef<Mesh> frozenRef(frozen);
    for (int i = 0; i < 40; ++i) {
        Frame(u, 20);
        if (i == 5) {
            Mesh live;
            ASSERT_TRUE(Skin(u->_model.get())->bakeMesh(live));
            EXPECT_NE(live.vertices(), posed.vertices());
            EXPECT_EQ(frozen->vertices(), posed.vertices());
        }
        most = std::max(most, sys._modelghosts.size());
        for (auto& g : sys._modelghosts) EXPECT_GT(Alpha(*g), 0.0f);
        if (i == 28) EXPECT_EQ(firstObj.get(), nullptr);  // 600 ms after it was made
    }
    EXPECT_EQ(most, 3u);
    EXPECT_EQ(frozenRef.get(), nullptr);  // the baked mesh went with its afterimage
    const Mesh* newest = sys._modelghosts.back()->_renders[0]->sceneObject()->get<MeshHolder>()->sharedMesh();
    EXPECT_NE(newest->vertices(), posed.vertices());

    // Switched off: no new ones; those alive fade away.
    u->EnbaleGenerateGhost(false, 200, 600);
    for (int i = 0; i < 40; ++i) Frame(u, 20);
    EXPECT_TRUE(sys._modelghosts.empty());
    EXPECT_EQ(SceneObject::find("Ghost"), nullptr);
    Object::destroyImmediate(tex);
}

TEST_F(Ghosts, LifetimeEdges) {
    ClientCharacter* u = Take();
    Attach(u);
    ModelGhostSystem& sys = *u->GetModelGhostSystem();
    // A lifetime of 0 is made and destroyed in the same update.
    u->EnbaleGenerateGhost(true, 1000, 0);
    Tool::m_startTimeMills = 5000;
    Frame(u, 20);
    EXPECT_TRUE(sys._modelghosts.empty());
    EXPECT_EQ(SceneObject::find("Ghost"), nullptr);
    // A frame of 16.9 ms takes 16 ms off.
    ModelGhost g;
    g.GenerateGhost(u, 1000);
    ASSERT_NE(g._gameobject.get(), nullptr);
    Step(0.0169f);
    EXPECT_TRUE(g.Update());
    EXPECT_EQ(g._lifetimes, 984);
    EXPECT_FLOAT_EQ(g._renders[0]->sharedMaterial()->getColor("_diffusecolor").a, 0.984f);
    g.Release();
    EXPECT_EQ(SceneObject::find("Ghost"), nullptr);
}

TEST_F(Ghosts, NoAfterimageWithoutAModelAndNoneOutlivesTheUnitsUse) {
    ClientCharacter* u = Take();
    u->EnbaleGenerateGhost(true, 100, 500);
    Frame(u, 20);
    EXPECT_TRUE(u->GetModelGhostSystem()->_modelghosts.empty());
    EXPECT_EQ(SceneObject::find("Ghost"), nullptr);

    CVornManager* vm = Attach(u);
    for (Renderer* r : vm->sceneObject()->getAllInChildren<Renderer>(true))
        r->sceneObject()->setActive(false);
    Tool::m_startTimeMills += 1000;
    Frame(u, 20);
    EXPECT_TRUE(u->GetModelGhostSystem()->_modelghosts.empty());

    for (Renderer* r : vm->sceneObject()->getAllInChildren<Renderer>(true)) r->sceneObject()->setActive(true);
    Tool::m_startTimeMills += 1000;
    Frame(u, 20);
    ASSERT_EQ(u->GetModelGhostSystem()->_modelghosts.size(), 1u);
    // The record goes back to its pool: its afterimages go, and the next use starts switched off.
    u->Release();
    EXPECT_EQ(SceneObject::find("Ghost"), nullptr);
    ClientCharacter* again = Take();
    ASSERT_EQ(again, u);
    EXPECT_FALSE(again->GetModelGhostSystem()->_enable);
    EXPECT_TRUE(again->GetModelGhostSystem()->_modelghosts.empty());
}

class Colliders : public UnitLooksFixture {
protected:
    // A point on the body near its top vertex, in world space, as the baked collider holds it,
    // and a ray that comes at it along the face's normal.
    static Ray RayAtTop(const Mesh& baked, const Transform* colliderSpace) {
        const auto& v = baked.vertices();
        const Vector3 a = colliderSpace->transformPoint(v[0]), b = colliderSpace->transformPoint(v[1]),
                      c = colliderSpace->transformPoint(v[2]);
        const Vector3 p = a * 0.1f + b * 0.1f + c * 0.8f;
        const Vector3 n = Vector3::cross(b - a, c - a).normalized();
        return Ray(p + n * 10.0f, n * -1.0f);
    }
    SceneObject* ColliderChild(ClientCharacter* u) {
        return SceneObject::create("Collider", u->gameobject->transform());
    }
};

TEST_F(Colliders, APickHitsThePoseOfTheLastBuild) {
    ClientCharacter* u = Take();
    Attach(u);
    SceneObject* holder = ColliderChild(u);
    ModelCollider& mc = *u->GetModelCollider();
    mc.Init(u);
    EXPECT_EQ(mc._gameobject.get(), holder);
    mc.OpenCollider(u->_model.get());
    ASSERT_EQ(mc._colliders.size(), 1u);
    EXPECT_FALSE(holder->activeSelf());

    Mesh before;
    ASSERT_TRUE(Skin(u->_model.get())->bakeMesh(before));
    const Ray atFirstPose = RayAtTop(before, holder->transform());
    EXPECT_FALSE(Physics::raycast(atFirstPose));  // closed
    u->BuildColider();
    EXPECT_TRUE(holder->activeSelf());
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(atFirstPose, hit));
    EXPECT_EQ(hit.collider, mc._colliders[0].get());
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);

    // The pose moves on: the collider keeps the built one until the next build.
    Spine(u)->setLocalPosition(Spine(u)->localPosition() + Vector3(10, 0, 0));
    Mesh after;
    ASSERT_TRUE(Skin(u->_model.get())->bakeMesh(after));
    const Ray atSecondPose = RayAtTop(after, holder->transform());
    EXPECT_TRUE(Physics::raycast(atFirstPose));
    EXPECT_FALSE(Physics::raycast(atSecondPose));
    u->BuildColider();
    EXPECT_FALSE(Physics::raycast(atFirstPose));
    EXPECT_TRUE(Physics::raycast(atSecondPose));

    u->CloseColider();
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_FALSE(Physics::raycast(atSecondPose));
}

TEST_F(Colliders, EffectShadersDisabledRenderersAndASecondOpen) {
    ClientCharacter* u = Take();
    CVornManager* vm = Attach(u);
    SceneObject* holder = ColliderChild(u);
    ModelCollider& mc = *u->GetModelCollider();
    mc.Init(u);
    // An effect-shaded second mesh takes no collider.
    SkinnedMeshRenderer* body = Skin(vm->sceneObject());
    SceneObject* fx = SceneObject::copy(body->sceneObject(), vm->transform());
    auto* fxMat = new Material("fx", Shader::find("Kor/avmesh"));
    fx->get<SkinnedMeshRenderer>()->setSharedMaterial(fxMat);
    mc.OpenCollider(u->_model.get());
    ASSERT_EQ(mc._renders.size(), 2u);
    EXPECT_EQ(mc._enables, (std::vector<bool>{true, false}));
    EXPECT_EQ(holder->getAll<MeshCollider>().size(), 1u);

    // A disabled renderer leaves its collider without a mesh.
    body->setEnabled(false);
    u->BuildColider();
    EXPECT_EQ(mc._colliders[0]->sharedMesh(), nullptr);
    body->setEnabled(true);
    u->BuildColider();
    Mesh* built = mc._colliders[0]->sharedMesh();
    ASSERT_NE(built, nullptr);

    // Opened again: a second set; builds fill the first and the extra one keeps what it had.
    mc.OpenCollider(u->_model.get());
    ASSERT_EQ(mc._colliders.size(), 2u);
    u->BuildColider();
    EXPECT_NE(mc._colliders[0]->sharedMesh(), nullptr);
    EXPECT_EQ(mc._colliders[1]->sharedMesh(), nullptr);
    Object::destroyImmediate(fx);
    Object::destroyImmediate(fxMat);
}

TEST_F(Colliders, NothingIsBuiltWithoutACollierObjectOrBeforeItIsOpened) {
    ClientCharacter* u = Take();
    Attach(u);
    ModelCollider& mc = *u->GetModelCollider();
    mc.Init(u);  // no "Collider" child
    EXPECT_EQ(mc._gameobject.get(), nullptr);
    mc.OpenCollider(u->_model.get());
    u->BuildColider();
    u->CloseColider();
    EXPECT_TRUE(mc._renders.empty());
    for (Collider* c : Physics::colliders()) EXPECT_EQ(dynamic_cast<MeshCollider*>(c), nullptr);

    SceneObject* holder = ColliderChild(u);
    mc.Init(u);
    u->BuildColider();  // not opened yet
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_TRUE(holder->getAll<MeshCollider>().empty());
    mc.OpenCollider(nullptr);
    EXPECT_TRUE(holder->activeSelf());
    // A model whose only mesh is effect-shaded: no collider, yet a build opens the empty object.
    Skin(u->_model.get())->setSharedMaterial(new Material("fx", Shader::find("Kor/avmesh")));
    mc.OpenCollider(u->_model.get());
    EXPECT_TRUE(holder->getAll<MeshCollider>().empty());
    u->BuildColider();
    EXPECT_TRUE(holder->activeSelf());
    Object::destroyImmediate(Skin(u->_model.get())->sharedMaterial());
}

}  // namespace

namespace {

TEST_F(Colliders, ScriptsDriveBothThroughTheUnit) {
    LuaClass<SceneObject>(env, "SceneObject");
    env.DoString(R"(
        function Drive(u, model)
          u:EnbaleGenerateGhost(true, 250, 700)
          local ghosts = u._modelghostsystem
          u._modelcollider:Init(u)
          u._modelcollider:OpenCollider(model)
          u:BuildColider()
          ghosts:Update()
          return ghosts._enable, ghosts._generateintervaltimes, ghosts._lifetimes, ghosts.Count,
                 u._modelcollider._gameobject ~= nil
        end
    )");
    ClientCharacter* u = Take();
    Attach(u);
    SceneObject* holder = SceneObject::create("Collider", u->gameobject->transform());
    bool enabled = false, found = false;
    int32_t interval = 0, life = 0, count = 0;
    Tool::m_startTimeMills = 1'700'000'000'000;
    env.GetGlobalFunction("Drive").Query(std::tie(enabled, interval, life, count, found), u, u->_model.get());
    EXPECT_TRUE(enabled);
    EXPECT_EQ(interval, 250);
    EXPECT_EQ(life, 700);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(found);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_EQ(u->GetModelCollider()->_gameobject.get(), holder);
    EXPECT_EQ(holder->getAll<MeshCollider>().size(), 1u);
    Tool::m_startTimeMills = 0;
}

}  // namespace
