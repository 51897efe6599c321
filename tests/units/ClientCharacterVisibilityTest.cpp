// The unit in the culling grid, and bullets dragging carried units over a real battle map.
#include <gtest/gtest.h>

#include "ClientCharacterFixture.h"
#include "battle/GameSceneManager.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "tests/battle/GameSceneManagerTestKit.h"

namespace {

using Saroq::DynamicCullingSystem;

class Visibility : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        // Both systems are singletons that an earlier test may have left behind. They are asked
        // for with HasInstance first, because Instance would create them just to destroy them.
        if (DynamicCullingSystem::HasInstance()) DynamicCullingSystem::Instance()->Destroy();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
    }
    void TearDown() override {
        // The base goes first, while the grid still exists, since a unit that is destroyed takes
        // itself out of the grid.
        ClientCharacterFixture::TearDown();
        if (DynamicCullingSystem::HasInstance()) {
            DynamicCullingSystem::Instance()->ExitBattle();
            DynamicCullingSystem::Instance()->Destroy();
        }
        // The switch is static and outlives the instance, so it has to be turned off separately.
        DynamicCullingSystem::SetDCSState(false);
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
    }
    DynamicCullingSystem& grid() { return *DynamicCullingSystem::Instance(); }
};

TEST_F(Visibility, WithTheGridOffEveryUnitIsShownUnregistered) {
    DynamicCullingSystem::SetDCSState(false);
    grid().EnterBattle();
    ClientCharacter* u = Take();
    u->SetID(3);
    // Puts the unit out of view first, so that InitModel must be what shows it again.
    u->SetIsInView(false);
    u->InitModel();
    EXPECT_TRUE(u->IsInView());
    EXPECT_EQ(u->m_nDCID, 0u);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_DEFAULT));
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_ENABLE_CHANGDIR));
    EXPECT_TRUE(grid().cullers.empty());
}

TEST_F(Visibility, CulledUnitsJoinTheGridMoveInItAndLeaveOnDestroy) {
    DynamicCullingSystem::SetDCSState(true);
    grid().EnterBattle();
    ClientCharacter* u = Take();
    u->SetID(4);
    u->SetPosition(25, 35, true);
    u->InitModel();
    ASSERT_NE(u->m_nDCID, 0u);
    ASSERT_EQ(grid().cullers.count(u->m_nDCID), 1u);
    // The column follows from world x: 25 falls into column 2, and 75 below falls into column 7.
    EXPECT_EQ(grid().cullers[u->m_nDCID]->xindex, 2);
    EXPECT_FALSE(u->IsInView());  // no camera window yet
    EXPECT_EQ(u->GetGameObject()->layer(), Hidden());
    u->SetPosition(75, 35, true);  // the root moves: the grid hears of it
    EXPECT_EQ(grid().cullers[u->m_nDCID]->xindex, 7);
    // Stands in for the camera's report. The flag and the root's layer change together within the
    // call.
    u->OnVisibleInCamera(true);
    EXPECT_TRUE(u->IsInView());
    EXPECT_EQ(u->GetGameObject()->layer(), Shown());
    u->DestoryR(0);
    EXPECT_TRUE(grid().cullers.empty());

    // The main role is never culled.
    ClientCharacter* role = ClientCharacterManager::Instance()->GetMainRole();
    // Starts out of view although the grid is on, so InitModel has to show the role without giving
    // it a grid id.
    role->SetIsInView(false);
    role->InitModel();
    EXPECT_EQ(role->m_nDCID, 0u);
    EXPECT_TRUE(role->IsInView());
}

TEST_F(Visibility, InViewReportsOnlyFlipsButAlwaysAppliesTheLayer) {
    ClientCharacter* u = Take();
    u->SetID(6);
    Drop(u);
    u->SetIsInView(true);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
    u->SetIsInView(false);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "value(6,9,false)");
    EXPECT_EQ(u->GetGameObject()->layer(), Hidden());
    EXPECT_FALSE(u->IsVisiable());
}

class Carried : public Visibility {
protected:
    void SetUp() override {
        Visibility::SetUp();
        map = GameSceneManager::Instance();
        // Both units have kind 0, so the carrying tested here rests on the list of carried ids and
        // not on the bullet bit.
        bullet = ClientCharacterManager::Instance()->GetOrCreateClientCharacter(50, 0);
        target = ClientCharacterManager::Instance()->GetOrCreateClientCharacter(7, 0);
        target->SetPosition(140, 150, false);
        bullet->SetPosition(140, 150, false);
        // The id is added last, so placing the bullet does not yet drag the target.
        bullet->AddCollideCollectTarID(7);
    }
    // A wall over every cell of world x 160 to 162.
    void Wall() {
        const int r0 = GameSceneManager::CHANGEPOSTOBLOCKGRID(160.0f),
                  r1 = GameSceneManager::CHANGEPOSTOBLOCKGRID(162.0f);
        // World x runs along the image's rows, counted from the other end, hence 511 - y. The
        // column is ignored, so the wall spans the whole map in z and there is no way around it.
        Texture2D* walk = MapMasks::Image("walk", 512, 512,
                                          [r0, r1](int, int y) { return 511 - y >= r0 && 511 - y <= r1; });
        map->OnBlockLoaded("walk", walk);
        Object::destroyImmediate(walk);
        Texture2D* edge = MapMasks::Image("edge", 512, 512, MapMasks::None);
        map->OnEdgeLoaded("edge", edge);
        Object::destroyImmediate(edge);
    }
    GameSceneManager* map = nullptr;
    ClientCharacter* bullet = nullptr;
    ClientCharacter* target = nullptr;
};

TEST_F(Carried, FreeGroundTakesTheCarriedUnitAlong) {
    Wall();
    // The target takes the bullet's x and z, since x 150 lies short of the wall at 160.
    bullet->SetPosition(Vector3(150, 2, 155));
    EXPECT_FLOAT_EQ(target->GetPosition().x, 150);
    EXPECT_FLOAT_EQ(target->GetPosition().z, 155);
}

TEST_F(Carried, WallStopsTheCarriedUnitUnlessTheBulletIgnoresBlocks) {
    Wall();
    // x 170 itself is free ground, but the way from 140 crosses the wall, so the target does not
    // move at all.
    bullet->SetPosition(170, 150, false);
    EXPECT_FLOAT_EQ(target->GetPosition().x, 140);  // left where it was

    // The flag belongs to the bullet, and the carried unit still does not pass through the wall.
    // It goes as far as it can instead of staying at 140.
    bullet->setIsIgnoreBlock(true);
    bullet->SetPosition(171, 150, false);
    EXPECT_GT(target->GetPosition().x, 155);
    EXPECT_LT(target->GetPosition().x, 160);  // the last free point before the wall
    EXPECT_FLOAT_EQ(target->GetPosition().z, 150);
}

TEST_F(Carried, NoCarryingIntoTheBorder) {
    Wall();
    bullet->setIsIgnoreBlock(true);
    target->SetPosition(140, 100, false);  // the way to x 170 hits the wall at z 100, near the border
    bullet->SetPosition(170, 100, false);
    EXPECT_FLOAT_EQ(target->GetPosition().x, 140);
    // Unknown ids and the bullet's own are skipped, and the units listed after them still go along.
    bullet->UpdateCollideCollectTarID(ClientCharacter::eCollectTarID_Set, {8, 50, 7});
    bullet->SetPosition(141, 100, false);
    EXPECT_FLOAT_EQ(target->GetPosition().x, 141);
    EXPECT_FLOAT_EQ(bullet->GetPosition().x, 141);
    // The search for a carried unit must not create one, or a stale id would fill the registry.
    EXPECT_EQ(ClientCharacterManager::Instance()->GetClientCharacter(8), nullptr);
}

}  // namespace

namespace {

TEST_F(Carried, UnitsCarryingEachOtherMoveOnce) {
    Wall();
    // Each unit's move now asks the other to move. Without a stop on the way back the two
    // SetPosition calls would go on calling each other until the stack ran out.
    target->AddCollideCollectTarID(50);  // the carried unit lists the bullet in turn
    bullet->SetPosition(145, 152, false);
    EXPECT_FLOAT_EQ(target->GetPosition().x, 145);
    EXPECT_FLOAT_EQ(target->GetPosition().z, 152);
    EXPECT_FLOAT_EQ(bullet->GetPosition().x, 145);
}

}  // namespace
