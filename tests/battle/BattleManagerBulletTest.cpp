// Bullet updates, map masks, the game over and the battle exit through the battle manager.
#include <gtest/gtest.h>

#include "battle/VGamePlayerMoveCtrl.h"
#include "core/ClassObjPool.h"
#include "effects/CEffectManager.h"
#include "effects/DynamicCullingSystem.h"
#include "effects/EffectBase.h"
#include "tests/battle/BattleManagerTestKit.h"
#include "units/ClientBullet.h"
#include "units/PlayerStatusMgr.h"

namespace {

// A live effect that counts its destroys.
class ExitEffect : public EffectBase {
public:
    // One count serves the whole class and outlives an instance, so a test sets it to zero after
    // registering its effect and before the destroy it wants to count.
    static inline int destroyed = 0;
    void OnDestroy() override {
        EffectBase::OnDestroy();
        ++destroyed;
    }
};

using Bullets = BattleFixture;

// The arguments of Change are the unit, the bullet status, the speed and the target x and z. The
// calls run in sequence on one bullet, so each step starts from the movement and the mask entry
// that the step before left.
TEST_F(Bullets, ChangeMovesOrStopsTheBulletAndKeepsItsMapMask) {
    BulletRows();
    BulletEnters(71, 3900, 2, 600);
    ClientCharacter* u = m->GetClientCharacter(71);
    ASSERT_NE(u, nullptr);
    GameSceneManager* map = GameSceneManager::Instance();

    Change(71, 50, 40, 8, 9);
    EXPECT_FLOAT_EQ(u->GetPositionX(), 3);
    EXPECT_FLOAT_EQ(u->GetPositionZ(), 4);
    EXPECT_EQ(u->GetSide(), 2);
    EXPECT_FLOAT_EQ(u->_viewlength, 3);
    EXPECT_TRUE(u->IsMoving());
    ASSERT_EQ(map->mapMaskBullet.count(71), 1u);
    EXPECT_FLOAT_EQ(map->mapMaskBullet[71].x, 3);
    EXPECT_FLOAT_EQ(map->mapMaskBullet[71].z, 1.5f);

    // No target, or no speed: the bullet stops. Without type 10 the mask entry goes.
    struct Case {
        uint16_t speed;
        float tx, tz;
    } stops[] = {{40, 0, 0}, {0, 0, 5}};
    for (const Case& c : stops) {
        // Each round sets the bullet going again with a real speed and target. Without this the
        // second case would pass merely because the first had already stopped it.
        Change(71, 51, 40, 8, 9);
        EXPECT_EQ(map->mapMaskBullet.count(71), 0u);
        Change(71, 51, c.speed, c.tx, c.tz);
        EXPECT_FALSE(u->IsMoving()) << c.speed << " " << c.tz;
    }

    // Types count modulo 32: 42 is the wall type too.
    Change(71, 52, 40, 8, 9);
    // 42 modulo 32 is 10. The entry was gone after the loop, so a count of 1 means that status 52
    // made it afresh.
    EXPECT_EQ(map->mapMaskBullet.count(71), 1u);

    // A unit that is not a bullet is left alone.
    MonsterEnters(70, 3001);
    ClientCharacter* mon = m->GetClientCharacter(70);
    const float x = mon->GetPositionX();
    // A handled change would put the unit at x = 3 and, as status 50 did for the bullet, give it a
    // mask entry.
    Change(70, 50, 40, 8, 9);
    EXPECT_FLOAT_EQ(mon->GetPositionX(), x);
    EXPECT_EQ(map->mapMaskBullet.count(70), 0u);
}

TEST_F(Bullets, ChangePlaysTheStatusActionOnALoop) {
    BulletRows();
    Tables().AddConfigs("dicBulletStatuData",
                        R"([{"nBulletStatuID": 53, "nPathType": 1, "strStatusAction": "spin"}])");
    BulletEnters(71, 3900, 2, 600);
    ClientCharacter* u = m->GetClientCharacter(71);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->lastActionName, "");
    Change(71, 53, 40, 8, 9);
    EXPECT_EQ(u->lastActionName, "spin");
    EXPECT_EQ(u->lastSpeed, 1000);
    // A row without an action, or no row, requests nothing.
    u->lastActionName = "";
    // The name was emptied first because it keeps the last request; a stale "spin" would otherwise
    // look like a new one. Status 51 stands for the row without an action, 404 for the missing
    // row.
    Change(71, 51, 40, 8, 9);
    Change(71, 404, 40, 8, 9);
    EXPECT_EQ(u->lastActionName, "");
}

TEST_F(Bullets, PositionSyncSpeedsUpTheDistanceBulletsOnly) {
    BulletEnters(71, 3958, 2, 600, 10, 20);
    BulletEnters(72, 3900, 2, 600, 10, 20);
    auto sync = [&](uint32_t id, float x, float z) {
        Message msg;
        MsgBulletSyncPos rec;
        rec.fPosX = x;
        rec.fPosY = z;
        bm->CallBack_BulletSyncPos(msg.Rec(rec).To(id).get());
    };
    ClientCharacter* a = m->GetClientCharacter(71);
    ClientCharacter* b = m->GetClientCharacter(72);
    // The ordinary bullet gets a speed of its own, so the check below can tell an untouched value
    // from a recalculated one. Both bullets entered at (10, 20) and both are synced to (12, 20);
    // the record's second coordinate is the ground z.
    b->SetAttribute(CharAttr_MoveSpeed, 4.0f);
    sync(71, 12, 20);  // two units away
    sync(72, 12, 20);
    EXPECT_FLOAT_EQ(a->GetAttribute(CharAttr_MoveSpeed), 9.0f);
    EXPECT_FLOAT_EQ(b->GetAttribute(CharAttr_MoveSpeed), 4.0f);
    EXPECT_FLOAT_EQ(b->GetAttribute(CharAttr_Constitution), 100.0f);
    EXPECT_TRUE(b->IsMoving());
}

TEST_F(Bullets, FacingCollectTargetsAndExplosion) {
    BulletEnters(71, 3900, 2, 600);
    auto* u = dynamic_cast<ClientBullet*>(m->GetClientCharacter(71));
    ASSERT_NE(u, nullptr);

    Message dir;
    MsgBulletSyncDir d;
    d.fDirX = 0;
    d.fDirY = 1;
    bm->CallBack_BulletSyncDir(dir.Rec(d).To(71).get());
    EXPECT_NEAR(u->GetDir().z, 1.0f, 1e-4);

    Message ids;
    // The message is an operation byte, a count byte and then that many 32-bit ids. Set stores the
    // list; Sub takes out just the ids it names, so 6 goes and 7 stays.
    ids.w.Write_Byte(eCollectTarID_Set);
    ids.w.Write_Byte(3);
    for (uint32_t id : {5u, 6u, 7u}) ids.w.Write_uInt(id);
    bm->CallBack_OnMsgBulletUpdateCollectTarID(ids.To(71).get());
    EXPECT_TRUE(u->IsHasCollectTarID(6));
    Message sub;
    sub.w.Write_Byte(eCollectTarID_Sub);
    sub.w.Write_Byte(1);
    sub.w.Write_uInt(6);
    bm->CallBack_OnMsgBulletUpdateCollectTarID(sub.To(71).get());
    EXPECT_FALSE(u->IsHasCollectTarID(6));
    EXPECT_TRUE(u->IsHasCollectTarID(7));

    Message boom;
    // The message has no body; the unit id alone says which bullet is meant. The unit is read
    // right after, so the handler must stop it without deleting it.
    bm->CallBack_NotifyBulletExplode(boom.To(71).get());
    EXPECT_FALSE(u->IsMoving());
}

TEST_F(Bullets, MasksOpenAndCloseCellsAndSingleOnesAreCachedWhenAsked) {
    GameSceneManager* map = GameSceneManager::Instance();
    auto one = [&](uint8_t type, uint16_t x, uint16_t y) {
        Message msg;
        MsgSetMask rec;
        rec.info.uType = type;
        rec.info.uX = x;
        rec.info.uY = y;
        bm->CallBack_SetMask(msg.Rec(rec).To(0).get());
    };
    one(0, 10, 20);
    EXPECT_EQ(map->cacheDynamicMake.size(), 1u);
    EXPECT_TRUE(map->m_vMaskCache.empty());
    // Type 1 for the same cell takes out the entry that type 0 made, which leaves the set empty
    // again.
    one(1, 10, 20);
    EXPECT_TRUE(map->cacheDynamicMake.empty());

    map->m_bCacheMask = true;
    one(0, 11, 21);
    ASSERT_EQ(map->m_vMaskCache.size(), 1u);
    EXPECT_EQ(map->m_vMaskCache[0].uX, 11);

    Message many;
    many.w.Write_uShort(3);
    // The three cells (30 to 32, 40) differ from (11, 21), which is still in the set, so it ends
    // with 1 + 3 = 4 entries.
    for (uint16_t i = 0; i < 3; ++i) {
        MaskInfo info;
        info.uType = 0;
        info.uX = static_cast<uint16_t>(30 + i);
        info.uY = 40;
        info.WriteToByteStreamBuff(many.w);
    }
    bm->CallBack_SetMaskEx(many.To(0).get());
    EXPECT_EQ(map->cacheDynamicMake.size(), 4u);
    EXPECT_EQ(map->m_vMaskCache.size(), 1u);  // the batch is not cached
}

TEST_F(Bullets, GameOverKeepsTheDestroyedUnitShownAndEndsTheGame) {
    MonsterEnters(70, 3001);
    ClientCharacter* tower = m->GetClientCharacter(70);
    Calls();
    Message msg;
    MsgAthGameOver rec;
    rec.uSide = 1;
    // The unit is found by its table id 3001, not by the id 70 it is registered under.
    rec.uMonsterID = 3001;
    bm->CallBack_GameOver(msg.Rec(rec).To(0).get());
    EXPECT_TRUE(Saroq::BattleManager::IsGameOver.load());
    EXPECT_TRUE(tower->m_ForceInView);
    EXPECT_EQ(CallsOf("gameover"), "gameover(6)");

    // No such unit: the game still ends.
    Saroq::BattleManager::IsGameOver.store(false);
    rec.uMonsterID = 4444;
    Message again;
    // The flag was cleared above, so only this second message can have set it. The script call is
    // expected again even though there is no unit to show.
    bm->CallBack_GameOver(again.Rec(rec).To(0).get());
    EXPECT_TRUE(Saroq::BattleManager::IsGameOver.load());
    EXPECT_EQ(CallsOf("gameover"), "gameover(6)");
}

TEST_F(Bullets, ExitBattleClearsUnitsStatusesEffectsMapAndFlagsTwiceOver) {
    // The rows must exist before the monster enters: a status without a row is skipped on entry,
    // and the registry check below would have nothing to count.
    StatusRows();
    MonsterEnters(70, 3001, {{100, 1, 1200}});
    GameSceneManager::Instance()->CreateViewInstance(5, 1, 2, 3, true);
    Saroq::BattleManager::bConnectBattleServer.store(true);
    Saroq::BattleManager::IsInGame.store(true);
    Saroq::BattleManager::IsGameOver.store(true);
    ASSERT_GT(SPlayerStatusDataOfClient::RegisteredCount(), 0u);
    CEffectManager* fx = CEffectManager::Instance();
    if (!fx->m_idHelper) fx->m_idHelper.emplace(CEffectManager::kIdLimit);  // as its start-up makes it
    const uint32_t effect = fx->RegisterEffect(ClassObjPool<ExitEffect>::Get());
    ASSERT_NE(effect, 0u);
    ExitEffect::destroyed = 0;
    // The second run meets empty managers. It must not destroy the effect again, which is why the
    // count is 1 in both rounds. The unit registry ends up empty with the main role included.
    for (int run = 0; run < 2; ++run) {
        bm->ExitBattle();
        EXPECT_EQ(fx->GetEffectBase(effect), nullptr);
        EXPECT_EQ(fx->EffectCount(), 0u);
        EXPECT_EQ(ExitEffect::destroyed, 1);
        EXPECT_EQ(m->GetClientCharacter(70), nullptr);
        EXPECT_TRUE(m->clientcharacters().empty());
        EXPECT_EQ(SPlayerStatusDataOfClient::RegisteredCount(), 0u);
        EXPECT_TRUE(GameSceneManager::Instance()->m_mViewInstance.empty());
        EXPECT_FALSE(Saroq::BattleManager::bConnectBattleServer.load());
        EXPECT_FALSE(Saroq::BattleManager::IsInGame.load());
        EXPECT_FALSE(Saroq::BattleManager::IsGameOver.load());
    }
}

TEST(BattleMaps, EquipmentSlotsByMap) {
    Saroq::BattleManager* bm = Saroq::BattleManager::Instance();
    struct Case {
        int32_t map;
        bool slot;
        int32_t count;
    } cases[] = {{323, true, 8}, {324, true, 8}, {325, false, 6}, {322, false, 6}, {0, false, 6}};
    for (const Case& c : cases) {
        bm->SetMapID(c.map);
        EXPECT_EQ(bm->IsMapNeedSlotMachine(), c.slot) << c.map;
        EXPECT_EQ(bm->GetPlayerMaxEquipmentCount(), c.count) << c.map;
    }
    // The manager is a singleton and this test has no fixture to tidy up after it, so the map id
    // is put back by hand.
    bm->SetMapID(0);
}

}  // namespace
