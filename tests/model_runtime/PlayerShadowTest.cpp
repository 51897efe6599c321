// Planar shadow parameters on an imported hero: the plane written at creation, and the refresh
// that follows the model's moves and the scene light only on updating frames of a unit in view.
#include "battle/GameSceneManager.h"
#include "engine/Light.h"
#include "model_runtime/PlayerShadow.h"
#include "tests/model_runtime/LooksFixture.h"
#include "units/ClientCharacter.h"

namespace {

// Fixture with a spawned hero that carries the shadow component, its first skinned material and a
// unit to bind. Tests move the model, step a frame and read what the component wrote to the
// material.
class Shadow : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        SceneObject* t = Import(SkinnedHero());
        // The component and its offset go on the template before the spawn, so the spawned model
        // comes with both.
        t->add<PlayerShadow>()->offsizey = 0.5f;
        model = Spawn();
        shadow = model->sceneObject()->get<PlayerShadow>();
        body = model->sceneObject()->getAllInChildren<SkinnedMeshRenderer>(true).at(0)->material();
    }
    void TearDown() override {
        // The manager is a shared instance, so a light left in it would still be set in the next
        // test.
        GameSceneManager::Instance()->ClearLight();
        LooksFixture::TearDown();
    }
    Light* AddLight() {
        // The manager finds its light by this object name, so the object must exist before
        // InitGameLight is called.
        SceneObject* obj = SceneObject::create(GameSceneManager::Instance()->LightPath);
        Light* light = obj->add<Light>();
        GameSceneManager::Instance()->InitGameLight();
        EXPECT_EQ(GameSceneManager::Instance()->GetLight(), light);
        return light;
    }
    void MoveTo(float x) {
        model->transform()->setPosition({x, 0, 0});
        // Clearing the log after the move leaves only the writes of the frame that follows to be
        // counted.
        body->clearWriteLog();
    }
    // Counts how often the property was written since the log was cleared, which tells a refresh
    // from a value left over. Logging must be switched on first.
    size_t Writes(const std::string& p) const {
        size_t n = 0;
        for (const std::string& w : body->writeLog()) n += w == p;
        return n;
    }

    CVornManager* model = nullptr;
    PlayerShadow* shadow = nullptr;
    Material* body = nullptr;
    ClientCharacter unit;
};

TEST_F(Shadow, CreationWritesTheGroundPlaneOnTheModelsOwnMaterials) {
    ASSERT_EQ(shadow->mMatList.size(), 1u);
    EXPECT_EQ(shadow->mMatList[0].get(), body);
    EXPECT_FLOAT_EQ(body->getFloat("_ShadowInvLen"), 0.27f);
    // The plane height is 1 at creation, although the offset is 0.5; the first refresh raises it
    // to 1.5.
    EXPECT_EQ(body->getVector("_ShadowPlane"), Vector4(0, 1, 0, 0.1f));
    EXPECT_EQ(body->getVector("_ShadowFadeParams"), Vector4(0, 1.5f, 0.7f, 0));
    EXPECT_FLOAT_EQ(body->getFloat("_ShadowFalloff"), 1.35f);
    // The template's shared material is never written.
    Material* shared = tpl->getAllInChildren<SkinnedMeshRenderer>(true).at(0)->sharedMaterial();
    EXPECT_EQ(shared->getVector("_ShadowPlane"), Vector4(0, 0, 0, 0));
}

TEST_F(Shadow, TheRefreshFollowsMovesOfAtLeastTheThresholdAndTheLight) {
    Light* light = AddLight();
    light->transform()->setForward(Vector3(0, -1, 1).normalized());
    shadow->SetPlayer(&unit);
    body->setWriteLogging(true);
    MoveTo(2);
    Frame();
    EXPECT_EQ(body->getVector("_WorldPos"), Vector4(2, 0, 0, 0));
    const Vector3 d = light->direction();
    EXPECT_EQ(body->getVector("_ShadowProjDir"), Vector4(d.x, d.y, d.z, 0));
    EXPECT_EQ(body->getVector("_ShadowPlane"), Vector4(0, 1.5f, 0, 0.1f));  // the offset counts now
    EXPECT_EQ(shadow->lastWorldPos, Vector4(2, 0, 0, 0));

    // The distance counts from the last refreshed position, not from the previous frame. From 2,
    // the step to 2.3 is too short; 2.62 is 0.62 away and refreshes, though it is only 0.32 from
    // 2.3. Staying put does nothing, and going back to 2.0 is 0.62 again.
    struct Step {
        float x;
        bool refreshed;
    } steps[] = {{2.3f, false}, {2.62f, true}, {2.62f, false}, {2.0f, true}};
    float last = 2;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        MoveTo(s.x);
        // The light turns on every step, but a turn alone causes no refresh: its direction is
        // written together with the position.
        light->transform()->setForward(Vector3(s.x, -1, 0).normalized());
        Frame();
        EXPECT_EQ(Writes("_WorldPos"), s.refreshed ? 1u : 0u);
        if (s.refreshed) {
            last = s.x;
            const Vector3 nd = light->direction();
            EXPECT_EQ(body->getVector("_ShadowProjDir"), Vector4(nd.x, nd.y, nd.z, 0));
        }
        EXPECT_EQ(body->getVector("_WorldPos"), Vector4(last, 0, 0, 0));
    }
}

// Each case takes away one condition and keeps the other three, so the missing one alone must stop
// the refresh.
TEST_F(Shadow, NothingIsRefreshedWithoutItsConditions) {
    body->setWriteLogging(true);
    struct Case {
        const char* what;
        bool bind, light, inView, hubUpdated;
    } cases[] = {{"no unit", false, true, true, true},
                 {"no light", true, false, true, true},
                 {"out of view", true, true, false, true},
                 {"a frame the hub skipped", true, true, true, false}};
    AddLight();
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The light object stays in the scene throughout; the cases differ only in whether the
        // manager has picked it up.
        GameSceneManager::Instance()->ClearLight();
        if (c.light) GameSceneManager::Instance()->InitGameLight();
        shadow->SetPlayer(c.bind ? &unit : nullptr);
        unit.m_bIsInView = c.inView;
        // Every case moves 5 further, far beyond the step that refreshes, so a short move cannot
        // be why nothing is written.
        MoveTo(x += 5);
        Frame(1.0f / 30.0f, c.hubUpdated);
        EXPECT_EQ(Writes("_WorldPos"), 0u);
        EXPECT_EQ(shadow->lastWorldPos, Vector4(0, 0, 0, 0));
    }
}

}  // namespace
