// Units entering and leaving sight, their view values, deaths, grass and virtual view points,
// through the battle manager's handlers over the real registry, tables, map and scripts.
#include <gtest/gtest.h>

#include "battle/BattleBindings.h"
#include "tests/battle/BattleManagerTestKit.h"
#include "units/ClientPet.h"
#include "units/PlayerStatusMgr.h"

namespace {

using Sight = BattleFixture;

// Each status in the entry is given as id, level and time left, optionally followed by overlap and
// source. The start is worked back from the time left: for 100 it is 50000 - (5000 - 1200) =
// 46200.
TEST_F(Sight, MonsterEntryRestoresTheStatusesThatHaveRows) {
    StatusRows();
    // 100: 5000 ms in all, 1200 left -> started 3800 ms ago. 200: 3000 ms, 9000 left -> starts now.
    // 999 has no row and is skipped.
    MonsterEnters(70, 3001, {{100, 1, 1200, 2, 600}, {200, 2, 9000}, {999, 1, 100}});
    ClientCharacter* u = m->GetClientCharacter(70);
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->IsMonster());
    EXPECT_EQ(Names(), "enter");
    const auto& statuses = u->GetStatusMgr()->Statuses();
    ASSERT_EQ(statuses.size(), 2u);
    for (const SPlayerStatusDataOfClient* s : statuses) {
        EXPECT_EQ(s->uiTagetPlayerID, 70u);
        if (s->nStatusID == 100) {
            EXPECT_EQ(s->nDurationTime, 5000u);
            EXPECT_EQ(s->dwStartTime, 50000u - 3800u);
            EXPECT_EQ(s->uiOverlap, 2);
            EXPECT_EQ(s->uiSourcePlayerID, 600u);
        } else {
            EXPECT_EQ(s->nStatusID, 200);
            EXPECT_EQ(s->sLevel, 2);
            // More time left than the row's 3000 ms does not push the start past now. A start
            // notice for a single status differs here: there the start may lie in the future.
            EXPECT_EQ(s->dwStartTime, 50000u);
        }
    }
}

TEST_F(Sight, BulletEntryTellsTheScriptsWhatToOperateAndFollow) {
    BulletRows();
    struct Case {
        uint16_t status;
        bool mine;
        const char* names;
        const char* follow;
        const char* operate;
    } cases[] = {
        {9, true, "enter follow", "follow(71)", ""},
        {7, true, "enter follow operate", "follow(71)", "operate(71,1)"},
        {8, true, "enter follow operate", "follow(71)", "operate(71,1)"},
        {4802, true, "plane enter follow", "follow(71)", ""},
        {9, false, "enter", "", ""},
        {7, false, "enter", "", ""},
        {4802, false, "enter", "", ""},
        {2, true, "enter", "", ""},
        {333, true, "enter", "", ""},  // no row: a straight flight
    };
    // The bullet id stays 3900 while the status and the master change, so the entry must choose
    // its script calls by the status, and make the extra ones only for the main role's own
    // bullets.
    for (const Case& c : cases) {
        BulletEnters(71, 3900, c.status, c.mine ? kRole : 600);
        const std::string all = Calls();
        // The order of the names, then the arguments of the two bullet calls.
        std::string names, follow, operate;
        // Calls come as name(args) separated by one space, so the next one starts two characters
        // after the closing bracket: in "plane(71) enter(...)" the bracket is at 8 and the next
        // name at 10. After the last call the position lies past the end and the loop stops.
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find(')', at);
            std::string call = all.substr(at, end - at + 1);
            std::string name = call.substr(0, call.find('('));
            if (!names.empty()) names += ' ';
            names += name;
            if (name == "follow") follow = call;
            if (name == "operate") operate = call;
            if (name == "plane") EXPECT_EQ(call, "plane(71)");
            at = end + 2;
        }
        EXPECT_EQ(names, c.names) << c.status << " " << c.mine;
        EXPECT_EQ(follow, c.follow) << c.status;
        EXPECT_EQ(operate, c.operate) << c.status;
        // The unit has to leave before the next round, or 71 would still be registered and the
        // entry would not be a fresh one. The calls its exit raises are then thrown away.
        UnitExits(71);
        Calls();
    }
}

TEST_F(Sight, PlayerEntryCreatesOrOnlyReportsAnotherKind) {
    StatusRows();
    PlayerEnters(80, {{300, 1, 400}});
    ClientCharacter* p = m->GetClientCharacter(80);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsPlayer());
    EXPECT_FALSE(p->HasPlayerProperty(PROPERTY_INGRASS));
    EXPECT_EQ(CallsOf("enter").substr(0, 6), "enter(");
    EXPECT_EQ(p->GetStatusMgr()->Statuses().size(), 1u);

    // A second entry refreshes the unit and adds the new snapshot's statuses.
    p->TogglePlayerProperty(PROPERTY_INGRASS, true);
    // For the same id and kind the existing object is kept, so the pointer stays valid. The grass
    // flag set above is dropped, and status 100 joins 300, which makes two.
    PlayerEnters(80, {{100, 1, 400}});
    EXPECT_EQ(m->GetClientCharacter(80), p);
    EXPECT_FALSE(p->HasPlayerProperty(PROPERTY_INGRASS));
    EXPECT_EQ(p->GetStatusMgr()->Statuses().size(), 2u);

    // The id belongs to a monster: the scripts still hear of it, its statuses stay as they are.
    MonsterEnters(81, 3001);
    Calls();
    ClientCharacter* mon = m->GetClientCharacter(81);
    PlayerEnters(81, {{100, 1, 400}});
    EXPECT_EQ(m->GetClientCharacter(81), mon);
    EXPECT_EQ(Names(), "enter");
    EXPECT_TRUE(mon->GetStatusMgr()->Statuses().empty());
}

TEST_F(Sight, ExitRemovesTheUnitAndHandsBackTheFollowTarget) {
    BulletRows();
    MonsterEnters(70, 3001);
    Calls();
    UnitExits(70);
    EXPECT_EQ(m->GetClientCharacter(70), nullptr);
    EXPECT_EQ(Calls(), "exit(70) delete(70)");
    UnitExits(70);  // not registered any more
    EXPECT_EQ(Calls(), "");

    // On exit the row is looked up by the bullet id, not by the status of the entry.
    struct Case {
        uint16_t bulletId;
        uint32_t master;
        const char* calls;
    } cases[] = {
        {7, kRole, "operate(0,0) follow(500) exit(72) delete(72)"},
        {4802, kRole, "operate(0,0) follow(500) exit(72) delete(72)"},
        {9, kRole, "follow(500) exit(72) delete(72)"},
        {9, 600, "exit(72) delete(72)"},
        {3900, kRole, "exit(72) delete(72)"},
    };
    for (const Case& c : cases) {
        // The entry status is 2 in each round, a straight flight that asks for no follow on entry.
        // What the exit hands back therefore depends on the bullet id and the master alone, and it
        // comes before the exit and delete calls.
        BulletEnters(72, c.bulletId, 2, c.master);
        Calls();
        UnitExits(72);
        EXPECT_EQ(Calls(), c.calls) << c.bulletId;
    }
}

TEST_F(Sight, HookBulletLeavingSendsATraceBackToItsMaster) {
    Tables().AddConfigs("dicStatusListData",
                        R"([{"nStatusID": 12975, "nLevel": 1, "dwStatusKeepTime": 800, "nCounts": 1}])");
    ClientCharacter* master = Make(600, eCharType_Player | eCharType_Character);
    master->SetPosition(Vector3(30, 0, 40));
    master->SetFinalMoveSpeed(2.5f);
    // This unit occupies id 5 on purpose: the search for a free id begins there and has to step on
    // to 6, the id expected for the trace.
    Make(5, eCharType_Monster);
    BulletEnters(72, 2963, 2, 600, 10, 20);
    Calls();
    // Registered: the main role, 600, 5 and 72: ids from 5 are tried, 5 is taken.
    ASSERT_EQ(m->clientcharacters().size(), 4u);
    UnitExits(72);
    EXPECT_EQ(m->GetClientCharacter(72), nullptr);
    auto* pet = dynamic_cast<ClientPet*>(m->GetClientCharacter(6));
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->GetMasterID(), 600u);
    EXPECT_FLOAT_EQ(pet->GetFinalMoveSpeed(), 10.0f);
    EXPECT_EQ(pet->GetModelPath(),
              "GameResources/prefabs/effect/skill/107_sanli/s03_gouzhua/trace/tx_107_s03_3_04.prefab");
    // The trace starts where the bullet was, at (10, 20), not at the master's (30, 40).
    EXPECT_FLOAT_EQ(pet->GetPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(pet->GetPositionZ(), 20.0f);
    EXPECT_TRUE(pet->HasPlayerProperty(PROPERTY_ENABLE_SHADOW));
    EXPECT_TRUE(pet->IsMoving());
    // The trace's status, from the master, for its whole time.
    const auto& statuses = pet->GetStatusMgr()->Statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0]->nStatusID, 12975);
    EXPECT_EQ(statuses[0]->uiSourcePlayerID, 600u);
    EXPECT_EQ(statuses[0]->uiTagetPlayerID, 6u);
    // This is the last moment the status still holds: it ends only once the clock is past start +
    // duration. A start even 1 ms before 50000 would fail the check below.
    TimeManager::Instance()->m_uAccTime = 50000 + 800;
    pet->GetStatusMgr()->OnUpdate();
    EXPECT_TRUE(pet->GetStatusMgr()->HasStatus(12975));
    // Arriving deletes the trace; a second arrival call after that is harmless.
    ASSERT_TRUE(pet->m_moveEndCallBack);
    // The callback is copied because the call deletes the unit that holds it. Running the member
    // itself could destroy the function while it runs, and the second call would reach into a
    // deleted unit. The pet pointer is not to be used after the first call.
    auto arrived = pet->m_moveEndCallBack;
    arrived();
    EXPECT_EQ(m->GetClientCharacter(6), nullptr);
    arrived();

    // A skinned master: the skin's trace. No master: no trace, the bullet still goes.
    master->SetAppearance(2);
    BulletEnters(73, 2963, 2, 600);
    UnitExits(73);
    // The first trace is gone, so as 73 leaves four units are registered again (main role, 600, 5
    // and 73) and the new trace gets the same id 6.
    ClientCharacter* skinned = m->GetClientCharacter(6);
    ASSERT_NE(skinned, nullptr);
    EXPECT_NE(skinned->GetModelPath().find("/tx_107_s03_3_04_skin2.prefab"), std::string::npos);
    // The count includes the skinned trace. Bullet 74 comes and goes, so the number is unchanged
    // unless a trace was made for the unknown master 999.
    const size_t before = m->clientcharacters().size();
    BulletEnters(74, 2963, 2, 999);
    Calls();
    UnitExits(74);
    EXPECT_EQ(m->clientcharacters().size(), before);
    EXPECT_EQ(Calls(), "exit(74) delete(74)");
}

TEST_F(Sight, DeathsSinkOrDie) {
    MonsterEnters(70, 3001);
    ClientCharacter* mon = m->GetClientCharacter(70);
    auto dead = [&](uint32_t id, bool ani) {
        Message msg;
        MsgSawSomeoneDead rec;
        rec.bHaveDieAni = ani;
        bm->CallBack_SawSomeoneDead(msg.Rec(rec).To(id).get());
    };
    // Without a death animation the monster is only sunk by 1000 and not marked dead. The main
    // role below is sunk and marked dead as well, and an animated death marks the unit dead
    // without sinking it.
    dead(70, false);
    EXPECT_FLOAT_EQ(mon->GetDeadZOffset(), -1000.0f);
    EXPECT_FALSE(mon->IsDead());

    role->isReconnect = true;
    dead(kRole, false);
    EXPECT_FLOAT_EQ(role->GetDeadZOffset(), -1000.0f);
    EXPECT_TRUE(role->IsDead());
    EXPECT_FALSE(role->isReconnect);

    MonsterEnters(71, 3002);
    ClientCharacter* other = m->GetClientCharacter(71);
    dead(71, true);
    EXPECT_TRUE(other->IsDead());
    EXPECT_FLOAT_EQ(other->GetDeadZOffset(), 0.0f);
    dead(12345, true);  // nobody
}

TEST_F(Sight, ViewValuesDisplayAndGrass) {
    PlayerEnters(80);
    MonsterEnters(70, 3001);
    ClientCharacter* p = m->GetClientCharacter(80);
    ClientCharacter* mon = m->GetClientCharacter(70);
    auto display = [&](uint32_t id, bool on) {
        Message msg;
        MsgDisplayPlayerView rec;
        // The index is a decoy: no unit 99 has entered, and the unit that changes must be the one
        // the message is addressed to.
        rec.uPlayerIndex = 99;
        rec.bDisplay = on;
        bm->CallBack_DisplayPlayer(msg.Rec(rec).To(id).get());
    };
    display(80, false);
    EXPECT_FALSE(p->IsInView());
    display(80, true);
    EXPECT_TRUE(p->IsInView());
    display(70, false);  // not a player unit
    EXPECT_TRUE(mon->IsInView());

    Message len;
    MsgViewRangeChanged range;
    range.fViewRange = 9.5f;
    bm->CallBack_ViewLengthChange(len.Rec(range).To(70).get());
    EXPECT_FLOAT_EQ(mon->_viewlength, 9.5f);

    // The flags go on first and off second, so the off round starts from a set flag and proves
    // that it is cleared. The grass message is a bare bool with no record around it.
    for (bool on : {true, false}) {
        Message walls;
        MsgViewIgnoreShelterChanged rec;
        rec.bViewIgnoreShelter = on;
        bm->CallBack_ViewBlockChange(walls.Rec(rec).To(70).get());
        EXPECT_EQ(mon->HasPlayerProperty(PROPERTY_ISVIEWIGNORESHELTER), on);

        Message grass;
        grass.w.Write_Bool(on);
        bm->CallBack_HeroInOrOutGrass(grass.To(80).get());
        EXPECT_EQ(p->HasPlayerProperty(PROPERTY_INGRASS), on);
    }
}

TEST_F(Sight, VirtualViewPointsSwapTheAxesAndUpdateInPlace) {
    GameSceneManager* map = GameSceneManager::Instance();
    auto add = [&](uint32_t id, float x, float y, float r, bool ignore) {
        Message msg;
        MsgStageAddVVObj rec;
        rec.uID = id;
        rec.fPosX = x;
        rec.fPosY = y;
        rec.fRange = r;
        rec.bIgnoreShleter = ignore;
        bm->CallBack_AddVirtualView(msg.Rec(rec).To(0).get());
    };
    // The record's x becomes the map's z and its y the map's x: (1, 2) is stored as X = 2, Z = 1.
    // The ignore flag is stored inverted, as blocking.
    add(5, 1, 2, 3, false);
    ASSERT_EQ(map->m_mViewInstance.count(5), 1u);
    EXPECT_FLOAT_EQ(map->m_mViewInstance[5].m_fX, 2);
    EXPECT_FLOAT_EQ(map->m_mViewInstance[5].m_fZ, 1);
    EXPECT_TRUE(map->m_mViewInstance[5].m_bBlock);

    add(5, 7, 8, 9, true);  // the same id moves and resizes the point
    ASSERT_EQ(map->m_mViewInstance.size(), 1u);
    EXPECT_FLOAT_EQ(map->m_mViewInstance[5].m_fX, 8);
    EXPECT_FLOAT_EQ(map->m_mViewInstance[5].m_fLength, 9);
    EXPECT_FALSE(map->m_mViewInstance[5].m_bBlock);

    Message upd;
    MsgStageUpdateVVObj u;
    u.uID = 5;
    u.fPosX = 11;
    u.fPosY = 12;
    bm->CallBack_UpdateVirtualView(upd.Rec(u).To(0).get());
    EXPECT_FLOAT_EQ(map->m_mViewInstance[5].m_fX, 12);
    EXPECT_FLOAT_EQ(map->m_mViewInstance[5].m_fZ, 11);

    Message del;
    del.w.Write_uInt(5);
    bm->CallBack_DelVirtualView(del.To(0).get());
    EXPECT_TRUE(map->m_mViewInstance.empty());
}

TEST_F(Sight, ScriptsRunHandlersOnTheirOwnBuffersAndReachTheBattleFlags) {
    BattleBindings::Bind(env);
    MonsterEnters(70, 3001);
    ClientCharacter* mon = m->GetClientCharacter(70);
    Calls();
    // Scripts name a buffer by its globalID. The test therefore builds a real read buffer, marks
    // it with unit 70 and puts the number into the Lua text.
    WriteSteamBuff w;
    w.OnInit();
    w.Write_Bool(true);
    BytesPtr bytes = w.ToArray();
    ReadSteamBuff* buf = ByteStreamBuff::CreateReadStreamBuff(MakeBytes(Bytes(bytes->begin(), bytes->end())));
    ASSERT_NE(buf, nullptr);
    buf->SetID(70);
    const std::string id = std::to_string(buf->globalID);
    env.DoString("Saroq.BattleManager.Instance():CallBack_ViewBlockChange(" + id + ")");
    EXPECT_TRUE(mon->HasPlayerProperty(PROPERTY_ISVIEWIGNORESHELTER));
    // The same buffer serves a second handler: the exit goes by the unit id, so it does not matter
    // that the bool has been read. The test closes the buffer itself at the end. The mon pointer
    // is not to be used after this call.
    env.DoString("Saroq.BattleManager.Instance():CallBack_ExitMySight(" + id + ")");
    EXPECT_EQ(m->GetClientCharacter(70), nullptr);
    // An id that names no buffer does nothing.
    env.DoString("Saroq.BattleManager.Instance():CallBack_DisplayPlayer(65000)");
    buf->Close();

    env.DoString("Saroq.BattleManager.IsInGame = true");
    EXPECT_TRUE(Saroq::BattleManager::IsInGame.load());
    Saroq::BattleManager::IsGameOver.store(true);
    EXPECT_TRUE(env.DoStringResult<bool>("return Saroq.BattleManager.IsGameOver"));
    EXPECT_EQ(env.DoStringResult<int64_t>("return Saroq.BattleManager.MAP_ID_ATH_MATCH7v7_AI"), 324);
    // The flag is static and outlives the test, so it is put back for the tests that follow.
    Saroq::BattleManager::IsInGame.store(false);
}

}  // namespace
