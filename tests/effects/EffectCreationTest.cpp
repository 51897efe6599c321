// The effect manager's creations end to end: effect files from the data bundle, effect models
// from the effect bundle through the object pool, units in the registry (one carrying a model
// built by the importer), the cast placement, the per-frame pass, the end and the pool return.
#include <gtest/gtest.h>

#include <cmath>

#include "core/DataConfigManager.h"
#include "core/eEffectBindPart.h"
#include "effects/DynamicCullingSystem.h"
#include "effects/EffectsBindings.h"
#include "engine/FrameLoop.h"
#include "engine/Renderer.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"
#include "tests/effects/LiveEffectFixture.h"
#include "tests/units/ImportedModelKit.h"

namespace {

// These tests drive the effect manager through whole effect lives: text configs are compiled,
// effects are created by file name, and a settable clock and ticks move them on until they end.
// The manager hands out numeric ids, with 0 meaning that nothing was made, and the tests look up
// the effect and its instances by id. Script callbacks are recorded as text, which shows camera
// shakes and deletions. Models arrive some ticks after creation, so a test that needs one waits
// for it first. Culling, skill tables and prefab caches are shared state, cleared again so that
// one test does not affect the next.
class EffectCreationTest : public LiveEffectFixture {
protected:
    // The order matters: models and configs must be written before Start packs them into bundles,
    // and the first Tick afterwards compiles the listed files. Without that Tick every lookup by
    // name would still find nothing.
    void SetUp() override {
        LiveEffectFixture::SetUp();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        Model("fx/hand.prefab",
              R"({"name": "spark", "components": [{"type": "MeshRenderer", "sortingOrder": 3}]})");
        Model("fx/ball.prefab");
        // The main section gives no Life, so the duration has to come from the instances (250 and
        // 800). The first instance follows the right hand, the second travels from body to body.
        Config("cast.txt",
               "[main]\nMode=life\nModel=fx/ball.prefab\nNum=2\nShakeTimes=2\nMaxShakeRange=0.3\n"
               "[Instance]\nmodel=fx/hand.prefab\nmode=life\nlife=250\nbind=righthand\naction=follow\n"
               "[Instance1]\nmode=life\nlife=800\nbind=body\ntargetbind=body\naction=trace\n");
        // This differs from always.txt only in the AlwayDisplay key, so the view gate test can pin
        // the different outcome on that key.
        Config("hidden.txt", "[main]\nMode=life\nModel=fx/ball.prefab\nLife=300\n[Instance]\nlife=300\n");
        Config("always.txt",
               "[main]\nMode=life\nModel=fx/ball.prefab\nLife=300\nAlwayDisplay=1\n[Instance]\nlife=300\n");
        Config("screen.txt", "[main]\nMode=life\nModel=fx/hand.prefab\nLife=600\n[Instance]\nlife=600\n");
        // No model is registered under this path. The record still compiles, because Mode and
        // Model are both present, but the instance never gets a model.
        Config("nomodel.txt", "[main]\nMode=waitparent\nModel=fx/missing.prefab\n[Instance]\nlife=100\n");
        // The delay is odd on purpose: half of 301 is 150.5, which shows whether scaling truncates
        // or rounds.
        Config("delayed.txt", "[main]\nMode=life\nModel=fx/ball.prefab\nLife=1000\nDelay=301\n[Instance]\n");
        List("cast.txt\nhidden.txt\nalways.txt\nscreen.txt\nnomodel.txt\ndelayed.txt\n");
        Start();
        Tick();
        BindCallbacks();
    }
    // The culling switch is static and would otherwise stay on for later tests. The HasInstance
    // checks avoid creating a singleton just to shut it down, and the base TearDown clears the
    // effects before the prefab and asset managers are reset.
    void TearDown() override {
        Saroq::DynamicCullingSystem::SetDCSState(false);
        if (Saroq::DynamicCullingSystem::HasInstance()) Saroq::DynamicCullingSystem::Instance()->ExitBattle();
        LiveEffectFixture::TearDown();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
    }
    // The hero built by the importer as the unit's model.
    CVornManager* GiveModel(ClientCharacter* u) {
        // The import yields a template, and the unit gets a copy of it. The copy is activated and
        // one frame is stepped so that its components have started before the unit's model fields
        // are pointed at it by hand.
        SceneObject* tpl = ImportedModelKit::Import(ImportedModelKit::Hero(), "xmodel/heroes/hero.x2");
        SceneObject* copy = SceneObject::copy(tpl);
        copy->transform()->setParent(u->GetGameObject()->transform(), false);
        copy->setActive(true);
        FrameLoop::step(1.0f / 30);
        u->_model = copy;
        u->_vornmanager = copy->get<CVornManager>();
        return copy->get<CVornManager>();
    }
    static void Near(const Vector3& got, const Vector3& want, float tol = 1e-3f) {
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.z, want.z, tol);
    }
};

TEST_F(EffectCreationTest, ACastFollowsTheHandFliesToTheTargetAndEndsWithTheLongestLife) {
    ClientCharacter* src = Unit(11, 10, 10);
    ClientCharacter* dst = Unit(12, 10, 15);
    CVornManager* model = GiveModel(src);
    // The unit's frame step keeps its root on its position; here the test moves the root.
    src->GetGameObject()->transform()->setPosition({10, 0, 10});
    FrameLoop::step(1.0f / 30);
    ASSERT_NE(model->GetBindPart(eEffectBindPart_RightHand), nullptr);
    // The counters are compared as differences at the end, so their starting values do not matter.
    const uint64_t made = mgr().EffectsCreated(), ended = mgr().EffectsEnded();
    const uint32_t id = mgr().CreateEffectModel("cast.ini", {10, 0, 10}, {10, 0, 15}, 11, 12, 0.01f, 1, 9999,
                                                0, 0, false, false, 0, 1);
    ASSERT_NE(id, 0u);
    // The recorder writes 40 for XCamera_ShakeCamera, then the arguments: unit 11, ShakeTimes 2
    // and MaxShakeRange 0.3, where the "f" marks a float. Taking the calls also empties the
    // record.
    EXPECT_EQ(TakeCalls(), "40,11,2,0.3f,0f,0,0,0,0,0");  // the shake goes to the source
    EffectBase* e = mgr().GetEffectBase(id);
    EXPECT_EQ(e->_filename, "cast.txt");
    EXPECT_EQ(e->FlyTime(), 800);  // life 0 in life mode: the longest instance life
    EXPECT_EQ(e->GetSrcID(), 11u);
    EXPECT_EQ(e->GetDrtID(), 12u);
    EXPECT_EQ(e->gameObject()->transform()->parent(), mgr().GetEffectRoot());
    EffectInstance* hand = e->Instance(0);
    EffectInstance* ball = e->Instance(1);
    ASSERT_TRUE(hand && ball);
    EXPECT_TRUE(hand->bUpdateBind);
    EXPECT_EQ(hand->gameObject()->name(), "EffectInstance_0");
    // The models come through the pool from the effect bundle.
    ASSERT_TRUE(TicksUntil([&] { return hand->modelObj && ball->modelObj; }, 1));
    EXPECT_EQ(hand->modelObj->transform()->parent(), hand->transform());
    EXPECT_EQ(mgr().GetEffectResourceType(id, 0), CVornManager::FROMPREFAB);
    // The effect has two instances, so index 3 is out of range and answers 0, as does the unknown
    // id below.
    EXPECT_EQ(mgr().GetEffectResourceType(id, 3), 0);
    EXPECT_EQ(mgr().GetEffectResourceType(999, 0), 0);

    // The ball left the body attach point at its first flight step.
    const Vector3 from = ball->m_BornPosition;
    Near(from, model->GetBindPart(eEffectBindPart_Body)->position());
    // The follower sits on the imported model's right hand, wherever the unit goes.
    src->SetPosition(12.0f, 0.0f, 10.0f);
    // The unit's logical position and its scene root are moved separately, because the unit's own
    // frame step does not do it here. The frame step then comes before the manager's pass, so the
    // follower reads the hand at its new place.
    src->GetGameObject()->transform()->setPosition({12, 0, 10});
    FrameLoop::step(1.0f / 30);
    Clock(Now() + 21);
    Tick();
    Near(hand->GetPos(), model->GetBindPart(eEffectBindPart_RightHand)->position());
    // It flies at 0.01 per ms along the ground toward the target's body.
    const Vector3 to = dst->GetBindPosition(eEffectBindPart_Body, "", false);
    // Height is left out because the speed counts along the ground. The distance starts from the
    // ball's birth point, since the source has moved since then.
    const float ground = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.z - from.z) * (to.z - from.z));
    ASSERT_GT(ground, 4.0f);
    // Copied now because the effect's record is reset when it ends, and the birth time is needed
    // after that.
    const uint32_t born = e->m_dwBornTime;
    ASSERT_TRUE(TicksUntil([&] { return ball->HasProperty(eInstanceProperty_Arrived); }, 21, 60));
    // Arrival is only noticed on a tick, so it may come up to one 21 ms step late. A ground
    // distance of 5 takes 5 / 0.01 = 500 ms, which allows 500 up to just under 522.
    EXPECT_GE(static_cast<float>(Now() - born), ground / 0.01f);
    EXPECT_LT(static_cast<float>(Now() - born), ground / 0.01f + 22);
    Near(ball->GetPos(), dst->GetBindPosition(eEffectBindPart_Body, "", false));

    ASSERT_TRUE(TicksUntil([&] { return !Alive(id); }, 21, 60));
    EXPECT_GT(Now(), born + 800);
    EXPECT_EQ(mgr().EffectsCreated(), made + 1);
    EXPECT_EQ(mgr().EffectsEnded(), ended + 1);
    // The instance is still readable after the effect's end because it returned to its pool. A
    // sequence of 0 shows that it is no longer in use.
    EXPECT_EQ(hand->usingSeq, 0u);
}

TEST_F(EffectCreationTest, SkillType8CastsFromTheTargetAndACommonAttackDropsItsOwnTarget) {
    // The two rows separate the rules: 800 carries only the skill type, 801 only the common attack
    // flag.
    Saroq::DataConfigManager* tables = Saroq::DataConfigManager::Instance();
    tables->AddConfigs("dicSkillBaseData", R"([{"nSkillID": 800, "nSkillType": 8},
                                               {"nSkillID": 801, "nCommonAttack": 1}])");
    ClientCharacter* src = Unit(11, 1, 1);
    ClientCharacter* dst = Unit(12, 4, 5);
    const uint32_t id = mgr().CreateEffectModel("cast.txt", {1, 0, 1}, {4, 0, 5}, 11, 12, 0.01f, 1, 0, 800, 1,
                                                false, false, 0, 1);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(TakeCalls(), "40,12,2,0.3f,0f,0,0,0,0,0");  // the shake goes to the target
    EffectBase* e = mgr().GetEffectBase(id);
    EXPECT_EQ(e->GetSrcID(), 12u);  // cast from the target toward the source
    EXPECT_EQ(e->GetDrtID(), 11u);
    EXPECT_NEAR(e->Instance(0)->GetPos().x, 4, 1e-4f);  // the follower placed on the target
    // Source and target are the same unit here, and with skill 801 the target id becomes 0. The
    // next call, with a different target and no skill, keeps its target.
    const uint32_t self =
        mgr().CreateEffect("cast.txt", 1, src, src, 1, 1, 1, 1, false, 0, 801, 1, false, false, 1);
    EXPECT_EQ(mgr().GetEffectBase(self)->GetDrtID(), 0u);
    const uint32_t other =
        mgr().CreateEffect("cast.txt", 1, src, dst, 1, 1, 4, 5, false, 0, 0, 1, false, false, 1);
    EXPECT_EQ(mgr().GetEffectBase(other)->GetDrtID(), 12u);
    // The table manager is a singleton, so the added rows would otherwise stay for later tests.
    tables->ClearCache();
}

TEST_F(EffectCreationTest, TheViewGateDropsEffectsNobodySees) {
    Saroq::DynamicCullingSystem::Instance()->EnterBattle();
    Saroq::DynamicCullingSystem::SetDCSState(true);  // only cells near the grid's corner are in view
    const Vector3 far(300, 0, 300);
    // No unit is named and the position is out of view, so nothing is created. The following calls
    // each change one thing: a registered target unit, the AlwayDisplay key, or a start position
    // in view.
    EXPECT_EQ(mgr().CreateEffectModel("hidden.txt", far, far, 0, 0, 0, 1, 0, 0, 0, false, false, 0, 0), 0u);
    Unit(5, 300, 300);
    EXPECT_NE(mgr().CreateEffectModel("hidden.txt", far, far, 0, 5, 0, 1, 0, 0, 0, false, false, 0, 0), 0u);
    EXPECT_NE(mgr().CreateEffectModel("always.txt", far, far, 0, 0, 0, 1, 0, 0, 0, false, false, 0, 0), 0u);
    EXPECT_NE(mgr().CreateEffectModel("hidden.txt", {5, 0, 5}, far, 0, 0, 0, 1, 0, 0, 0, false, false, 0, 0),
              0u);
    // Names that are empty, unlisted or not compiled make nothing.
    EXPECT_EQ(mgr().CreateEffectModel("", far, far, 0, 0, 0, 1, 0, 0, 0, false, false, 0, 0), 0u);
    EXPECT_EQ(mgr().CreateSingleEffectModel("unlisted.txt", true), 0u);
    // The file is listed and compiles, so this 0 comes from the arguments and not from the name.
    EXPECT_EQ(mgr().PlayEffect("cast.txt", nullptr, 1, 0, nullptr, false), 0u);
}

TEST_F(EffectCreationTest, ASkillEffectTakesItsScaledDelayAndACappedStartTime) {
    ClientCharacter* src = Unit(21, 1, 1);
    Clock(1000);
    const uint32_t id =
        mgr().CreateSkillModelEffect("delayed.txt", src, 2, 700, nullptr, 0, 0.02f, false, 0.5f, 5000, false);
    ASSERT_NE(id, 0u);
    EffectBase* e = mgr().GetEffectBase(id);
    EXPECT_EQ(e->m_dwDelay, 150u);     // 301 x 0.5, truncated
    // The clock stands at 1000 and the passed time is 5000. Subtracting it in full would go below
    // zero, so the start time stays at 1000; the later call with 400 gives 1000 - 400 = 600.
    EXPECT_EQ(e->StartTime(), 1000u);  // the passed time is larger than the clock
    // The life given by the caller wins over the file's Life of 1000.
    EXPECT_EQ(e->FlyTime(), 700);
    EXPECT_EQ(e->GetScale(), 2);
    EXPECT_TRUE(e->m_bIsActive);
    // The instance is born after the scaled delay: 1000 + 150.
    EXPECT_EQ(e->Instance(0)->dwBornTime, 1150u);
    const uint32_t passed =
        mgr().CreateSkillModelEffect("delayed.txt", src, 1, 700, nullptr, 0, 0, false, 1, 400, false);
    EXPECT_EQ(mgr().GetEffectBase(passed)->StartTime(), 600u);
    // An invisible unit gets no skill effect, but a status effect all the same.
    src->EnablePlayerProperty(PROPERTY_HIDE);
    EXPECT_EQ(mgr().CreateSkillModelEffect("delayed.txt", src, 1, 0, nullptr, 0, 0, false, 1, 0, false), 0u);
    EXPECT_NE(mgr().CreateSkillModelEffect("delayed.txt", src, 1, 0, nullptr, 0, 0, false, 1, 0, true), 0u);
}

TEST_F(EffectCreationTest, PlayDeadEndsTemplateModelsThroughTheirFadeAndDeletesEffectsWithoutOne) {
    const uint32_t none = mgr().CreateSingleEffectModel("nomodel.txt", true);
    ASSERT_NE(none, 0u);
    // The condition is never true, so this simply runs its few ticks, and the result is ignored on
    // purpose.
    TicksUntil([] { return false; }, 1, 5);  // the missing model's load has answered
    EXPECT_EQ(mgr().GetEffectBase(none)->Instance(0)->modelObj.get(), nullptr);
    mgr().SetEffectInstancePlayDead(none);  // no dead clip anywhere: deleted at once
    EXPECT_FALSE(Alive(none));

    const uint32_t id = mgr().CreateSingleEffectModel("screen.txt", true);
    EffectInstance* inst = mgr().GetEffectBase(id)->Instance(0);
    ASSERT_TRUE(TicksUntil([&] { return inst->modelObj.get() != nullptr; }, 1));
    EXPECT_TRUE(inst->HasDeadAnimation());  // a template model
    // The request only marks the instance at first. The next manager pass turns that into
    // PlayOver, which is why the clock is moved and a Tick run before the check.
    mgr().SetEffectInstancePlayDead(id);
    EXPECT_TRUE(inst->HasProperty(eInstanceProperty_Manual));
    Clock(Now() + 1);
    Tick();
    EXPECT_TRUE(inst->HasProperty(eInstanceProperty_PlayOver));
    EXPECT_FALSE(inst->m_isDead);  // its particles fade first
    // Ten ticks of 21 ms are 210 ms, well short of the file's 600 ms life, so the death follows
    // from the request and not from the life running out.
    ASSERT_TRUE(TicksUntil([&] { return inst->m_isDead; }, 21, 10));
    mgr().RestartEffect(12345);  // unknown ids do nothing
    mgr().SetEffectRenderMaskRange(12345, 0, 0, 1, 1);
}

TEST_F(EffectCreationTest, AScreenEffectSortsWithTheInterfaceAndGivesTheOrdersBack) {
    SceneObject* panel = SceneObject::create("panel");
    // The layer is set before the effect is created, so the model can take it over when it
    // arrives.
    panel->setLayer(5);
    const uint32_t id = mgr().CreateScreenEffect("screen.txt", panel->transform());
    ASSERT_NE(id, 0u);
    EffectBase* e = mgr().GetEffectBase(id);
    EXPECT_EQ(e->transform()->parent(), panel->transform());
    EffectInstance* inst = e->Instance(0);
    EXPECT_TRUE(inst->isLocal);
    EXPECT_TRUE(inst->bRenderOnUI);
    ASSERT_TRUE(TicksUntil([&] { return inst->modelObj.get() != nullptr; }, 1));
    Renderer* r = inst->modelObj->getInChildren<Renderer>(true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sortingOrder(), 290);
    EXPECT_EQ(inst->modelObj->layer(), 5);
    // Kept as a plain pointer because deleting the effect takes the model away from the instance.
    // The model and its renderer go back to the pool and are not destroyed, so both can still be
    // checked.
    SceneObject* model = inst->modelObj.get();
    mgr().DeleteEffect(id);
    EXPECT_EQ(r->sortingOrder(), 3);  // the template's own order, back in the pool
    EXPECT_NE(model->transform()->parent(), panel->transform());
}

TEST_F(EffectCreationTest, ScriptsCreateAndSteerEffectsThroughTheBindings) {
    Unit(31, 2, 2);
    // The bindings go into the same Lua state that SetUp gave the callbacks, so one script can
    // steer effects and have its deletions recorded.
    EffectsBindings::Bind(*scripts);
    // id and life are left global so that the C++ side can read them after the script ends; m and
    // e are local to it.
    scripts->DoString(R"(
        local m = CEffectManager.Instance()
        id = m:CreateSingleEffectModel("screen.txt", true)
        local e = m:GetEffectBase(id)
        e:SetLuaEffect()
        e:SetEffectInstanceTransparent(0.5)
        life = e.FlyTime
        m:SetAnyPlayerEffectLayerByID(0, false)
        m:DeleteEffect(id)
    )");
    const uint32_t id = scripts->DoStringResult<uint32_t>("return id");
    EXPECT_NE(id, 0u);
    EXPECT_EQ(scripts->DoStringResult<int>("return life"), 600);
    // Code 55 stands for EffectManager_DeleteEffect. It is the only call recorded, so creating
    // this effect raised no camera shake.
    EXPECT_EQ(TakeCalls(), "55," + std::to_string(id));
}

}  // namespace
