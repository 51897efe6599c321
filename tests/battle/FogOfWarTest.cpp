// The fog of war end to end: the battle map's frame drives FOWLogic, which keeps one revealer per
// unit of the main role's side current; the kit's worker reveals around them and the main thread
// takes its passes. Map exit stops it all; the walk image's decoding notifies the kit.
#include <gtest/gtest.h>

#include "battle/FOWLogic.h"
#include "battle/FOWRevealer.h"
#include "battle/GameSceneManager.h"
#include "battle/MaskTestManager.h"
#include "battle/MiniMapFOWRender.h"
#include "engine/MeshRenderer.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "kits/fow/FogOfWarSystem.h"
#include "tests/battle/GameSceneManagerTestKit.h"
#include "tests/units/ClientCharacterManagerFixture.h"

namespace {

using Battle::FOWCharactorRevealer;
using Battle::FOWLogic;
using Battle::FOWTempRevealer;

class FogOfWarTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
        fog = FOWLogic::Instance();
        // Side 1: the main role at (100, 100) seeing 10, a scout at (300, 300) seeing 20.
        // Side 2: an enemy at (200, 200), which must reveal nothing for us.
        main = m->GetMainRole();
        main->SetPlayerSide(1);
        main->SetPlayerViewSight(10.0f);
        main->SetPosition(100.0f, 100.0f, true);
        scout = Unit(2, 1, 20.0f, 300.0f, 300.0f);
        Unit(3, 2, 20.0f, 200.0f, 200.0f);
    }
    void TearDown() override {
        fog->Destroy();
        map->Destory();
        RegistryFixture::TearDown();
    }
    ClientCharacter* Unit(uint32_t id, uint16_t side, float sight, float x, float z) {
        ClientCharacter* u = m->GetOrCreateClientCharacter(id, 0x10);
        u->SetPlayerSide(side);
        u->SetPlayerViewSight(sight);
        u->SetPosition(x, z, true);
        return u;
    }
    // One frame of the map (the fog's per-frame update), then a finished pass of the kit's worker.
    void FrameAndPass(float dt = 0.033f) {
        map->OnUpdate(dt);
        ASSERT_TRUE(FogOfWarSystem::Instance()->WaitForPass(5000));
    }
    static bool Seen(float x, float z) { return FogOfWarSystem::Instance()->IsVisible(Vector3(x, 0, z)); }
    static bool Explored(float x, float z) {
        return FogOfWarSystem::Instance()->IsExplored(Vector3(x, 0, z));
    }

    GameSceneManager* map = nullptr;
    FOWLogic* fog = nullptr;
    ClientRole* main = nullptr;
    ClientCharacter* scout = nullptr;
};

TEST_F(FogOfWarTest, TheSideSeesAroundItsUnitsAndStopsSeeingWhereTheyLeft) {
    fog->Reset();
    ASSERT_TRUE(fog->IsStart);
    EXPECT_EQ(fog->m_revealers.size(), 2u);  // main role and scout, not the enemy
    EXPECT_TRUE(FOWCharactorRevealer::Contains(main->ID()));
    EXPECT_TRUE(FOWCharactorRevealer::Contains(2));
    EXPECT_FALSE(FOWCharactorRevealer::Contains(3));
    EXPECT_EQ(FogOfWarSystem::Instance()->RevealerCount(), 2u);

    FrameAndPass();
    EXPECT_TRUE(Seen(100, 100));
    EXPECT_TRUE(Seen(300, 316));   // within 20 of the scout
    EXPECT_FALSE(Seen(300, 330));  // beyond it
    EXPECT_FALSE(Seen(200, 200));  // the enemy reveals nothing
    ASSERT_NE(FogOfWarSystem::Instance()->FogTexture(), nullptr);
    EXPECT_EQ(FogOfWarSystem::Instance()->FogTexture()->getPixel(25, 25).r, 255);  // cell of (100, 100)

    // The scout walks away: the next frame's update moves its revealer, and the old place is only
    // explored now.
    scout->SetPosition(400.0f, 400.0f, true);
    FrameAndPass();
    EXPECT_TRUE(Seen(400, 400));
    EXPECT_FALSE(Seen(300, 300));
    EXPECT_TRUE(Explored(300, 300));
    EXPECT_FALSE(Explored(200, 200));
}

TEST_F(FogOfWarTest, AUnitGoneFromTheRegistryLosesItsRevealerAndADeadOneSeesNothing) {
    fog->Reset();
    FrameAndPass();
    ASSERT_TRUE(Seen(300, 300));

    scout->SetDead(true);
    FrameAndPass();
    EXPECT_TRUE(FOWCharactorRevealer::Contains(2));  // kept, with radius 0
    EXPECT_FALSE(Seen(300, 300));
    EXPECT_TRUE(Explored(300, 300));

    m->DeleteClientCharacter(2u);
    FrameAndPass();
    EXPECT_FALSE(FOWCharactorRevealer::Contains(2));
    EXPECT_EQ(fog->m_revealers.size(), 1u);
    EXPECT_EQ(FogOfWarSystem::Instance()->RevealerCount(), 1u);
    EXPECT_TRUE(Seen(100, 100));
}

TEST_F(FogOfWarTest, ResetTwiceKeepsOneRootOneMapRenderAndOneRevealerPerUnit) {
    fog->Reset();
    fog->Reset();
    EXPECT_EQ(fog->m_revealers.size(), 2u);
    EXPECT_EQ(FogOfWarSystem::Instance()->RevealerCount(), 2u);
    EXPECT_NE(fog->m_mapFOWRender, nullptr);
    int roots = 0;
    for (Transform* t : Scene::keepScene()->roots())
        if (t->sceneObject()->name() == FOWLogic::kRenderRootName) ++roots;
    EXPECT_EQ(roots, 1);
    EXPECT_TRUE(SceneObject::find(FOWLogic::kRenderRootName)->keepAcrossLoads());
    // Reset leaves the kit running with both switches off.
    EXPECT_TRUE(FogOfWarSystem::Instance()->IsRunning());
    EXPECT_FALSE(FogOfWarSystem::Instance()->FogEnabled());
    EXPECT_FALSE(fog->GetShowFowRender());
}

TEST_F(FogOfWarTest, UnitRevealersAreRefusedBeforeResetForUnknownUnitsAndTwice) {
    fog->AddCharactor(2);  // before Reset
    EXPECT_FALSE(FOWCharactorRevealer::Contains(2));
    fog->Reset();
    fog->AddCharactor(2);   // again
    fog->AddCharactor(99);  // not registered
    fog->AddCharactor(3);   // registered, of the other side: the caller chooses, so it is added
    EXPECT_EQ(fog->m_revealers.size(), 3u);
    EXPECT_FALSE(FOWCharactorRevealer::Contains(99));
    fog->Update(0);  // nothing to drop
    EXPECT_EQ(fog->m_revealers.size(), 3u);
}

TEST_F(FogOfWarTest, AUnitOfTheSideThatJoinsAfterTheResetRevealsAtOnce) {
    // Filled from sight snapshots, as the battle server's units arrive.
    auto join = [&](uint32_t id, uint16_t side, float x, float z) {
        CSnapShotMonsterData mon = Monster(4000 + id);
        mon.m_uSide = side;
        mon.m_uViewSight = 12;
        return m->GetOrCreateClientMonster(id, Base(0x10, x, z), mon, noBuffers);
    };
    ASSERT_NE(join(7, 1, 500, 100), nullptr);  // before the reset: the fog is not running
    EXPECT_FALSE(FOWCharactorRevealer::Contains(7));
    fog->Reset();
    EXPECT_TRUE(FOWCharactorRevealer::Contains(7));  // the reset takes it with the side

    ASSERT_NE(join(8, 1, 50, 500), nullptr);
    ASSERT_NE(join(9, 2, 500, 500), nullptr);
    EXPECT_TRUE(FOWCharactorRevealer::Contains(8));
    EXPECT_FALSE(FOWCharactorRevealer::Contains(9));
    EXPECT_EQ(fog->m_revealers.size(), 4u);  // main role, scout, 7 and 8
    FrameAndPass();
    EXPECT_TRUE(Seen(50, 500));
    EXPECT_FALSE(Seen(500, 500));

    // Its next snapshot (the unit seen again) keeps the one revealer it has.
    ASSERT_NE(join(8, 1, 60, 500), nullptr);
    EXPECT_EQ(fog->m_revealers.size(), 4u);
    EXPECT_EQ(FogOfWarSystem::Instance()->RevealerCount(), 4u);
}

TEST_F(FogOfWarTest, ATimedRevealerLivesItsMillisecondsAndIsDroppedOnTheUpdateItRunsOut) {
    fog->Reset();
    fog->AddTempRevealer(Vector3(50, 0, 450), 8.0f, 0);  // no time: nothing
    fog->AddTempRevealer(Vector3(50, 0, 450), 8.0f, -5);
    EXPECT_EQ(fog->m_revealers.size(), 2u);
    fog->AddTempRevealer(Vector3(50, 0, 450), 8.0f, 500);
    auto* timed = dynamic_cast<FOWTempRevealer*>(fog->m_revealers.back());
    ASSERT_NE(timed, nullptr);
    EXPECT_FALSE(timed->IsValid());  // invalid until its first update
    FrameAndPass(0.2f);
    EXPECT_TRUE(Seen(50, 450));
    EXPECT_EQ(timed->LeftMS(), 300);
    FrameAndPass(0.2f);
    EXPECT_EQ(fog->m_revealers.size(), 3u);
    FrameAndPass(0.2f);  // -100: dropped
    EXPECT_EQ(fog->m_revealers.size(), 2u);
    EXPECT_FALSE(Seen(50, 450));
    EXPECT_TRUE(Explored(50, 450));

    // A delta far beyond the time left neither wraps it around nor keeps it.
    fog->AddTempRevealer(Vector3(50, 0, 450), 8.0f, 10);
    fog->Update(INT32_MAX);
    EXPECT_EQ(fog->m_revealers.size(), 2u);
}

TEST_F(FogOfWarTest, LeavingTheMapStopsTheFogAndFreesEveryRevealer) {
    fog->Reset();
    fog->AddTempRevealer(Vector3(10, 0, 10), 5.0f, 1000);
    FrameAndPass();
    map->ExitMap();
    EXPECT_FALSE(fog->IsStart);
    EXPECT_TRUE(fog->m_revealers.empty());
    EXPECT_TRUE(FOWCharactorRevealer::m_allChara.empty());
    EXPECT_FALSE(FogOfWarSystem::Instance()->IsRunning());
    EXPECT_EQ(FogOfWarSystem::Instance()->RevealerCount(), 0u);
    EXPECT_EQ(fog->m_mapFOWRender, nullptr);
    EXPECT_FALSE(FogOfWarSystem::Instance()->WaitForPass(100));
    // Stopped: the frames change nothing and units are not taken.
    map->OnUpdate(0.033f);
    fog->AddCharactor(2);
    EXPECT_TRUE(fog->m_revealers.empty());
}

TEST_F(FogOfWarTest, BadFramesAndPositionsRevealNothingAndReadNoCellOutsideTheGrid) {
    fog->Reset();
    scout->SetPosition(-5000.0f, 1e30f, true);
    fog->AddTempRevealer(Vector3(NAN, 0, 10), 5.0f, 1000);
    fog->AddTempRevealer(Vector3(10, 0, 10), INFINITY, 1000);
    map->OnUpdate(NAN);  // counts as 0 ms
    ASSERT_TRUE(FogOfWarSystem::Instance()->WaitForPass(5000));
    EXPECT_EQ(fog->m_revealers.size(), 4u);
    EXPECT_TRUE(Seen(100, 100));
    EXPECT_FALSE(Seen(10, 10));
    EXPECT_FALSE(Seen(-1, 5));
    EXPECT_FALSE(Seen(NAN, 5));
    EXPECT_FALSE(Seen(600, 5));
}

TEST_F(FogOfWarTest, TheWalkImageTellsTheKitTheMapIsReady) {
    const int before = FogOfWarSystem::Instance()->StaticDataNotices();
    map->OnBlockLoaded("GameResources/texture/walkmask/m_walkmask.tga",
                       MapMasks::Image("m", 512, 512, MapMasks::None));
    EXPECT_EQ(FogOfWarSystem::Instance()->StaticDataNotices(), before + 1);
    map->OnBlockLoaded("missing", nullptr);  // a failed load tells nothing
    EXPECT_EQ(FogOfWarSystem::Instance()->StaticDataNotices(), before + 1);

    MaskTestManager* tools = MaskTestManager::Instance();
    tools->OnBlockLoaded("m", MapMasks::Image("m", 512, 512, MapMasks::None));
    EXPECT_EQ(FogOfWarSystem::Instance()->StaticDataNotices(), before + 2);
}

TEST_F(FogOfWarTest, TheMiniMapHolderStartsEmptyAndActsOnlyOnWhatItHolds) {
    SceneObject* image = RectTransform::createObject("MiniMapFog");
    RawImage* raw = image->add<RawImage>();
    Battle::MiniMapFOWRender holder(nullptr, nullptr, raw);
    EXPECT_EQ(holder.transThis(), nullptr);  // the arguments are not kept
    holder.SetActive(false);
    holder.SetSortingLayerName("UI");
    holder.OnDestroy();
    EXPECT_TRUE(image->activeSelf());

    SceneObject* quad = SceneObject::create("FogQuad");
    holder.m_renderer.reset(quad->add<MeshRenderer>());
    holder.m_fowRenderTex.reset(raw);
    holder.m_renderTexture.reset(RenderTexture::getTemporary(64, 64));
    EXPECT_EQ(holder.transThis(), image->transform());
    holder.SetActive(false);
    EXPECT_FALSE(image->activeSelf());
    holder.SetSortingLayerName("UI");
    EXPECT_EQ(quad->get<MeshRenderer>()->sortingLayerName(), "UI");
    const size_t released = RenderTexture::releasedTemporaryCount();
    holder.OnDestroy();
    EXPECT_EQ(RenderTexture::releasedTemporaryCount(), released + 1);
    EXPECT_EQ(holder.transThis(), nullptr);
}

}  // namespace
