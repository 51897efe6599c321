// The units' client steering state: its steering state through orders, stops and refusals, the
// server's reset of it, the out-of-range skill grant, and its place in the unit's pooled life.
#include "tests/battle/MoveHandlersFixture.h"

#include "battle/MoveManager.h"
#include "units/CSkillPreFireCtrl.h"

namespace {

using Saroq::MoveManager;

// Checks each unit's MoveManager, which keeps the steering state, way and recorded position,
// together with the pre-move manager, which keeps the server's grant. The tests put a unit into a
// state by hand, call one entry point or deliver one server message, and read both managers back.
// The main role is the steered unit, with player and monster for comparison. SetUp fixes the clock
// at 10000, and Grant relies on that to turn an end time into a length. The last test follows a
// way from the manager to the unit's follower and into the request bytes.
class ClientSteering : public MoveHandlersFixture {
protected:
    void SetUp() override {
        MoveHandlersFixture::SetUp();
        Steering(true);
        Clock(10000);
    }
    // The pointer is not checked here, so the pool test, which wants to assert it, calls
    // GetMoveMgr itself.
    static MoveManager& Mgr(ClientCharacter* u) { return *u->GetMoveMgr(); }
    // The grant's length in ms, 0 when none was given.
    float Grant() {
        // An end time of 10400 reads as 400. A test that moves the clock away from 10000 cannot
        // use this result as a length.
        const float end = pre->m_serverControlRightOverTime;
        return end == 0 ? 0 : end - 10000.0f;
    }
};

TEST_F(ClientSteering, StopsKeepDashAndRectifyAndRecordWhereTheUnitStands) {
    MoveManager& m = Mgr(player);
    EXPECT_EQ(m.GetMoveType(), Saroq::eMoveType_Stop);
    EXPECT_EQ(m.INVALID_CHAR_ID, 0xFFFFFFFFu);
    struct Case {
        Saroq::enumMoveStateType from, to;
    } cases[] = {{Saroq::eMoveType_Move, Saroq::eMoveType_Stop},
                 {Saroq::eMoveType_Stop, Saroq::eMoveType_Stop},
                 {Saroq::eMoveType_Assault, Saroq::eMoveType_Assault},
                 {Saroq::eMoveType_Rectify, Saroq::eMoveType_Rectify}};
    // The four states differ only in what remains of the move type; the way is emptied and the
    // position recorded in every one.
    for (const Case& c : cases) {
        m.SetMoveType(c.from);
        m.m_path = {Vector2(1, 2)};
        player->SetPosition(3.0f, 0.0f, 4.0f);
        m.StopMoving(player, Vector3(9, 9, 9));  // the point is not used
        EXPECT_EQ(m.GetMoveType(), c.to) << c.from;
        EXPECT_TRUE(m.m_path.empty());
        // World x and z become the two coordinates, so the unit at (3, 0, 4) is recorded as (3,
        // 4). A 9 here would mean the argument was taken.
        EXPECT_TRUE(m.m_vPos.exactlyEquals(Vector2(3, 4)));
    }
    // The loop leaves the unit in Rectify, so this also shows a new order taking over from that
    // state. The start point comes from where the unit stands, not from the default vector passed
    // in.
    m.SetMoveList(player, 0, Vector2(), Vector2(7, 8), 0, {});
    EXPECT_TRUE(m.IsMoving());
    EXPECT_TRUE(m.GetKeepMoving());
    EXPECT_TRUE(m.GetTarPos().exactlyEquals(Vector2(7, 8)));
    EXPECT_TRUE(m.GetStartPos().exactlyEquals(Vector2(3, 4)));
}

TEST_F(ClientSteering, DeadFixedAttackingOrDashingUnitsMayNotMove) {
    // Being fixed outranks a dash: the fixed row goes from Assault to Stop, while the plain
    // dashing row is refused but stays in Assault.
    struct Case {
        const char* what;
        bool dead, fixed, attacking;
        Saroq::enumMoveStateType state;
        bool can;
        Saroq::enumMoveStateType after;
    } cases[] = {
        {"alive", false, false, false, Saroq::eMoveType_Move, true, Saroq::eMoveType_Move},
        {"dead", true, false, false, Saroq::eMoveType_Move, false, Saroq::eMoveType_Stop},
        {"fixed", false, true, false, Saroq::eMoveType_Assault, false, Saroq::eMoveType_Stop},
        {"dashing", false, false, false, Saroq::eMoveType_Assault, false, Saroq::eMoveType_Assault},
        {"winding up while moving", false, false, true, Saroq::eMoveType_Move, false, Saroq::eMoveType_Stop},
        {"winding up while standing", false, false, true, Saroq::eMoveType_Stop, false,
         Saroq::eMoveType_Stop},
        // Only a moving or standing unit is stopped by its wind-up; a dash keeps its state.
        {"winding up in a dash", false, false, true, Saroq::eMoveType_Assault, false,
         Saroq::eMoveType_Assault},
        {"winding up while rectified", false, false, true, Saroq::eMoveType_Rectify, true,
         Saroq::eMoveType_Rectify},
    };
    // All rows share one player, so each sets its whole starting state and takes its property,
    // status and wind-up back at the end.
    for (const Case& c : cases) {
        MoveManager& m = Mgr(player);
        m.SetMoveType(c.state);
        m.m_path = {Vector2(1, 2)};
        player->SetPosition(5.0f, 0.0f, 6.0f);
        if (c.dead) player->EnablePlayerProperty(PROPERTY_DEAD);
        if (c.fixed) AddStatus(*player, 304);
        player->GetPreFire()->setIsAttacking(c.attacking);
        // IsCanMove is more than a question: a refusal also empties the way, records the position
        // and may change the move type. The checks after it depend on this call having run.
        EXPECT_EQ(m.IsCanMove(player), c.can) << c.what;
        EXPECT_EQ(m.GetMoveType(), c.after) << c.what;
        EXPECT_EQ(m.m_path.empty(), !c.can) << c.what;
        if (!c.can) EXPECT_TRUE(m.m_vPos.exactlyEquals(Vector2(5, 6))) << c.what;
        player->DisablePlayerProperty(PROPERTY_DEAD);
        player->GetPreFire()->setIsAttacking(false);
        if (c.fixed) RemoveStatus(*player, 304);
    }
}

TEST_F(ClientSteering, StopOfTheUnitStopsOnlyTheSteeredRolesSteering) {
    // Both units get the same values and the same StopMove call, so any difference afterwards
    // comes from which one is steered.
    for (ClientCharacter* u : {static_cast<ClientCharacter*>(role), player}) {
        MoveManager& m = Mgr(u);
        m.SetMoveType(Saroq::eMoveType_Move);
        m.SetAttackID(0x1'0000'0007LL);  // the low 32 bits
        EXPECT_EQ(m.m_uAttackID, 7u);
        m.SetTarX(3);
        m.SetTarY(4);
        u->SetLastMove(Vector2(1, 0));
        u->StopMove();
        const bool steered = u == role;
        EXPECT_EQ(m.GetMoveType(), steered ? Saroq::eMoveType_Stop : Saroq::eMoveType_Move) << u->ID();
        EXPECT_EQ(m.m_uAttackID, steered ? 0xFFFFFFFFu : 7u) << u->ID();
        // Untouched targets add up to 3 + 4 = 7, cleared ones to 0.
        EXPECT_EQ(m.GetTarX() + m.GetTarY(), steered ? 0 : 7) << u->ID();
        EXPECT_EQ(u->GetLastMove().x, steered ? 0.0f : 1.0f) << u->ID();
    }
}

TEST_F(ClientSteering, ServerResetRestartsAPlayersSteering) {
    pre->GiveServerMoveControlRight(kMonster, 500);
    // The player must come first: its reset ends the one grant given above, so the monster's pass
    // finds it already at 0.
    for (ClientCharacter* u : {player, monster}) {
        Mgr(u).SetMoveType(Saroq::eMoveType_Stop);
        u->EnablePlayerProperty(PROPERTY_DEAD);
        u->GetPreFire()->setIsAttacking(true);
        // This sets the follower walking, so the reset has a walk to end for the player and to
        // leave alone for the monster.
        Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, u->ID(),
                Body().Pos(0, 0).Put<uint8_t>(1).Put<uint8_t>(0).Put<uint64_t>(0).Pos(500, 0));
        Deliver(MSG_S2C_RESET_MOVE_DATA, u->ID(), {});
        const bool isPlayer = u == player;
        // This is the steering state, while GetMoveCtrl below answers for the follower. After the
        // reset the player's steering is in Move although its follower stands still; the monster
        // shows the reverse.
        EXPECT_EQ(Mgr(u).IsMoving(), isPlayer) << u->ID();
        EXPECT_EQ(u->HasPlayerProperty(PROPERTY_DEAD), !isPlayer) << u->ID();
        EXPECT_EQ(u->GetPreFire()->getIsAttacking(), !isPlayer) << u->ID();
        EXPECT_EQ(u->GetMoveCtrl()->IsMoving(), !isPlayer) << u->ID();
        EXPECT_EQ(pre->m_serverControlRightOverTime == 0, true) << u->ID();  // the player's reset ended it
    }
}

TEST_F(ClientSteering, OutOfRangeSkillsGrantServerApproachByDistance) {
    Saroq::DataConfigManager::Instance()->AddConfigs("dicSkill_SkillLevelData", R"([
        {"nSkillID": 21, "nLevel": 1, "fRange": 2.0},
        {"nSkillID": 22, "nLevel": 1, "fRange": 0},
        {"nSkillID": 23, "nLevel": 1, "fRange": 2.0, "nSkillModeforUI": 12},
        {"nSkillID": 24, "nLevel": 1, "fRange": 2.0},
        {"nSkillID": 25, "nLevel": 2, "fRange": 2.0}
    ])");
    // Skill 21 becomes the common attack, which qualifies it for a grant. Skill 24 has the same
    // range but neither that role nor ui mode 12, so it gets none.
    role->m_uCommonAttackSkillID = 21;
    struct Case {
        const char* what;
        uint16_t skill;
        uint32_t target;
        float distance;
        float grant;
    } cases[] = {
        {"at range", 21, kMonster, 2.0f, 0},
        {"1.1 x range", 21, kMonster, 2.2f, 400},
        {"2 x range", 21, kMonster, 4.0f, 1000},
        {"far beyond", 21, kMonster, 40.0f, 1000},
        {"range 0 counts as 1", 22, kMonster, 1.1f, 0},  // not the common attack, not mode 12
        {"ui mode 12", 23, kMonster, 2.2f, 400},
        {"other skill", 24, kMonster, 4.0f, 0},
        {"no level-1 record", 25, kMonster, 4.0f, 0},
        {"no target", 21, 0xFFFFFFFF, 4.0f, 0},
        {"unknown target", 21, 4242, 4.0f, 0},
        {"itself", 21, kRole, 4.0f, 0},
    };
    // The grant follows distance divided by range: 2.2 / 2.0 = 1.1 gives 400 and 4.0 / 2.0 = 2
    // gives 1000, while a ratio of 20 still gives 1000.
    for (const Case& c : cases) {
        // Without this, a grant from the row before would show up in rows that expect 0.
        pre->ClearServerMoveControlRight();
        role->SetPosition(0.0f, 0.0f, 0.0f);
        monster->SetPosition(0.0f, 0.0f, c.distance);
        // The answer is true in every row, so it says nothing about whether a grant was given.
        EXPECT_TRUE(Mgr(role).SetSkillTime(role, c.skill, c.target)) << c.what;
        EXPECT_NEAR(Grant(), c.grant, 0.01f) << c.what;
    }
    // Range 0 counts as 1: as the common attack, 1.1 grants 400.
    role->m_uCommonAttackSkillID = 22;
    pre->ClearServerMoveControlRight();
    monster->SetPosition(0.0f, 0.0f, 1.1f);
    Mgr(role).ProcessSkillReq(role, 22, kMonster);
    EXPECT_NEAR(Grant(), 400, 0.01f);

    // Only the steered role under the player's own operation asks.
    pre->ClearServerMoveControlRight();
    role->m_iHeroOperation = 1;
    Mgr(role).ProcessSkillReq(role, 22, kMonster);
    EXPECT_EQ(Grant(), 0);
    // The operation is put back to 0, so the next refusal can come only from the steering being
    // off.
    role->m_iHeroOperation = 0;
    Steering(false);
    Mgr(role).ProcessSkillReq(role, 22, kMonster);
    EXPECT_EQ(Grant(), 0);
}

TEST_F(ClientSteering, PooledLifeClearsTheSteeringAndTheRoleStopEndsKeepMoving) {
    ClientCharacter* u = Take();
    MoveManager* m = u->GetMoveMgr();
    ASSERT_NE(m, nullptr);
    m->SetMoveType(Saroq::eMoveType_Move);
    m->SetKeepMoving(true);
    m->m_path = {Vector2(1, 1)};
    u->OnDead(false);
    EXPECT_EQ(m->GetMoveType(), Saroq::eMoveType_Stop);
    EXPECT_FALSE(m->GetKeepMoving());
    EXPECT_TRUE(m->m_path.empty());
    // Death has already stopped the steering, so it is set to Move again to let the release show
    // its own clearing.
    m->SetMoveType(Saroq::eMoveType_Move);
    // m is read after the release, which relies on the pool keeping the unit and its manager
    // alive.
    u->Release();
    EXPECT_EQ(m->GetMoveType(), Saroq::eMoveType_Stop);
    // Whether or not the pool hands back the same unit, it must start without the earlier
    // steering.
    ClientCharacter* again = Take();
    EXPECT_EQ(again->GetMoveMgr()->GetMoveType(), Saroq::eMoveType_Stop);

    Mgr(role).SetKeepMoving(true);
    manager->RoleStop();
    EXPECT_FALSE(Mgr(role).GetKeepMoving());
}

}  // namespace

namespace {

// An order's way reaches the unit's own follower at once and the battle server in hundredths,
// second ground axis first; an empty way (a failed detour) still sends the order's target.
TEST_F(ClientSteering, OrderWayIsWalkedAtOnceAndSent) {
    ConnectBattle();
    MoveManager& m = Mgr(role);
    role->SetPosition(1.5f, 0.0f, -2.25f);
    struct Case {
        std::vector<Vector2> way;
        Vector2 target;
    } cases[] = {{{Vector2(3.0f, -2.25f), Vector2(4.5f, 1.0f)}, Vector2(4.5f, 1.0f)},
                 {{}, Vector2(-6.0f, 7.5f)}};
    for (const Case& c : cases) {
        // Way and target are written straight into the manager, so no path search takes part.
        m.m_path = c.way;
        m.m_vTarPos = c.target;
        m.MsgPlayerMoveListReq(role, 99, 99);  // the coordinates are not used
        const uint64_t now = CharacterManager::Instance()->GetServerTimeByClientTime();
        // The first way leaves the role walking, so the empty one that follows must also end that
        // walk.
        EXPECT_EQ(role->GetMoveCtrl()->IsMoving(), !c.way.empty());

        auto frames = Sent();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].type, MoveManager::kMoveListReqType);
        EXPECT_EQ(frames[0].id, kRole);
        BodyReader r{frames[0].body};
        EXPECT_EQ(r.Get<uint8_t>(), c.way.size());
        // The time is read after the request was built, so the two may differ slightly.
        EXPECT_NEAR(static_cast<double>(r.Get<uint64_t>()), static_cast<double>(now), 1000.0);
        // The unit's own position comes first: z -2.25 goes out as -225, then x 1.5 as 150.
        EXPECT_EQ(r.Get<int16_t>(), -225);
        EXPECT_EQ(r.Get<int16_t>(), 150);
        // For the empty way these carry 750 and -600, the target (-6.0, 7.5) with its axes
        // swapped.
        EXPECT_EQ(r.Get<int16_t>(), static_cast<int16_t>(c.target.y * 100));
        EXPECT_EQ(r.Get<int16_t>(), static_cast<int16_t>(c.target.x * 100));
        for (const Vector2& p : c.way) {
            EXPECT_EQ(r.Get<int16_t>(), static_cast<int16_t>(p.y * 100));
            EXPECT_EQ(r.Get<int16_t>(), static_cast<int16_t>(p.x * 100));
        }
        // The fixed fields take 17 bytes and each point 4, so the two-point way ends at 25 and the
        // empty one at 17, with nothing left over.
        EXPECT_EQ(r.at, frames[0].body.size());
    }
}

}  // namespace
