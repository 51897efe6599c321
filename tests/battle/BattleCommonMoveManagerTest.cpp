// The battle server's movement messages applied to real registry units and their path followers,
// and the main role's move requests as a real battle server receives them.
#include "tests/battle/MoveHandlersFixture.h"

#include "battle/VGamePlayerMoveCtrl.h"
#include "core/GlobalUpdateManager.h"

namespace {

class MoveHandlers : public MoveHandlersFixture {
protected:
    // A server path from the list's start (x, y) through one point.
    static std::vector<uint8_t> MoveList(int16_t sx, int16_t sy, int16_t tx, int16_t ty) {
        // Positions travel as hundredths of a world unit, so a target of (500, 0) is x = 5, z = 0.
        return Body().Pos(sx, sy).Put<uint8_t>(1).Put<uint8_t>(0).Put<uint64_t>(0).Pos(tx, ty);
    }
    static bool Walking(ClientCharacter* u) { return u->GetMoveCtrl()->IsMoving(); }
    // Records the named follower operation's arguments as text (replacing its body).
    void Record(const char* cls, const char* op, const char* format) {
        // `format` is a Lua expression pasted into the replacement, where `a` holds the arguments
        // after `self`, counted from 1. The original body no longer runs, so a recorded call has
        // no effect on the unit. Each `Record` also starts `rec` afresh.
        env.DoString(std::string("rec = {} require('patch').replace('") + cls + "', '" + op +
                     "', function(self, ...) local a = table.pack(...) rec[#rec + 1] = " + format + " end)");
    }
    std::string Recorded() {
        // Reading empties the record: the text is joined before `rec` is replaced, so each call
        // gives just the entries made since the last one.
        return env.DoStringResult<std::string>("local s = table.concat(rec, ' ') rec = {} return s");
    }
};

TEST_F(MoveHandlers, RegistersEveryMovementMessageInOrder) {
    std::vector<int> types;
    for (const auto& [type, h] : manager->msgOperator.msg) types.push_back(type);
    // The comparison covers order as well as content, because `types` is filled in the order in
    // which the operator's container is walked. The list has 16 entries, the number the second
    // start must leave unchanged.
    EXPECT_EQ(types, (std::vector<int>{1129, 1135, 1136, 1352, 27108, 27109, 27112, 27114, 27105, 27135,
                                       27122, 27127, 27129, 1073, 1382, 1473}));
    manager->StartUp();  // a second start registers nothing again
    EXPECT_EQ(manager->msgOperator.Count(), 16u);
}

// A steered main role keeps the move the client controls; other units, or the role once the
// control ended, take the server's path: reset, sync toward the start, then the points.
TEST_F(MoveHandlers, ServerPathsYieldOnlyToAClientSteeredMove) {
    Steering(true);
    AddStatus(*role, Saroq::PreMoveMgr::kKeyboardMoveStatus);  // keyboard move input: client control
    ASSERT_TRUE(pre->IsMoveInClientControl());

    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kRole, MoveList(0, 0, 500, 0));
    EXPECT_FALSE(Walking(role));
    // The same message for another unit while the role is being steered: client control holds back
    // only the role's path.
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kPlayer, MoveList(0, 0, 500, 0));
    EXPECT_TRUE(Walking(player));

    RemoveStatus(*role, Saroq::PreMoveMgr::kKeyboardMoveStatus);
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kRole, MoveList(0, 0, 500, 0));
    EXPECT_TRUE(Walking(role));

    // Without client steering the input does not matter.
    Steering(false);
    // The role is still walking from the delivery above. Without this reset the last check on it
    // would pass even if the new path were refused.
    role->GetMoveCtrl()->OnResetMove(role);
    AddStatus(*role, Saroq::PreMoveMgr::kKeyboardMoveStatus);
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kRole, MoveList(0, 0, 500, 0));
    EXPECT_TRUE(Walking(role));

    // The list's start is where the server has the unit: far off, it is placed there first.
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kMonster, MoveList(1000, -2000, 1500, -2000));
    // 1000 and -2000 hundredths are 10 and -20 world units; the message's second coordinate is the
    // world's z.
    EXPECT_NEAR(monster->GetPositionX(), 10.0f, 1e-4f);
    EXPECT_NEAR(monster->GetPositionZ(), -20.0f, 1e-4f);
    EXPECT_TRUE(Walking(monster));
}

TEST_F(MoveHandlers, ReplayPathsApplyOnlyWhileAReplayDrives) {
    Steering(true);
    AddStatus(*role, Saroq::PreMoveMgr::kKeyboardMoveStatus);
    // Steering and the keyboard status stay set through both deliveries, a state in which the
    // plain path message leaves the role standing. Only `bDrive` changes between them, so it alone
    // decides here.
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST_EX, kRole, MoveList(0, 0, 500, 0));
    EXPECT_FALSE(Walking(role));
    Saroq::GameVideoManager::bDrive.store(true);
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST_EX, kRole, MoveList(0, 0, 500, 0));  // no steering test
    EXPECT_TRUE(Walking(role));
}

TEST_F(MoveHandlers, ResetsTellTheScriptsOnlyForTheSteeredRole) {
    // Steering by itself does not hold back a server path. No keyboard status is set in this test,
    // so the role walks when the list arrives, and there is a move to reset.
    Steering(true);
    for (ClientCharacter* u : {static_cast<ClientCharacter*>(role), player}) {
        Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, u->ID(), MoveList(0, 0, 500, 0));
        ASSERT_TRUE(Walking(u));
        Deliver(MSG_S2C_PLAYER_RESETMOVE, u->ID(), {});
        EXPECT_FALSE(Walking(u)) << u->ID();
    }
    // Two units were reset but the scripts heard of one: the player's reset is silent.
    EXPECT_EQ(Joys(), "joy(0)");

    // The stop of the steered role resets it; a player not steered and a monster ignore it.
    for (ClientCharacter* u : {static_cast<ClientCharacter*>(role), player, monster}) {
        Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, u->ID(), MoveList(0, 0, 500, 0));
        Deliver(MSG_STOP_MOVE, u->ID(), Body().Pos(1, 1));
        // The role has stopped, while the player and the monster must still be walking after the
        // same message.
        EXPECT_EQ(Walking(u), u != role) << u->ID();
    }
    Steering(false);
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kRole, MoveList(0, 0, 500, 0));
    Deliver(MSG_STOP_MOVE, kRole, Body().Pos(1, 1));
    EXPECT_TRUE(Walking(role));
    // Empty since the last read, so neither the stops in the loop nor this one told the scripts
    // anything.
    EXPECT_EQ(Joys(), "");
}

TEST_F(MoveHandlers, VerifyReachesTheFollowerInWorldUnits) {
    Record("Saroq.VGameMoveCtrl", "PushPlayerVerify",
           "string.format('%g,%g,%g,%g,%g,%s', a[2].x, a[2].y, a[2].z, a[3], a[4], tostring(a[5]))");
    // Position and direction both arrive in hundredths: (1250, -300) becomes 12.5 and -3 with
    // height 0, and (70, -71) becomes 0.7 and -0.71. The float 9 is not among the recorded
    // arguments.
    auto verify = Body().Pos(1250, -300).Pos(70, -71).Put<uint8_t>(1).Put<float>(9.0f).Put<uint8_t>(1);
    Steering(true);
    Deliver(MSG_PLAYERVERIFYPOS, kRole, verify);
    EXPECT_EQ(Joys(), "joy(0)");
    Deliver(MSG_PLAYERVERIFYPOS, kPlayer, verify);
    EXPECT_EQ(Joys(), "");
    // Two equal entries: role and player are both verified, although only the role's message
    // reached the scripts as a joystick call.
    EXPECT_EQ(Recorded(), "12.5,0,-3,0.7,-0.71,true 12.5,0,-3,0.7,-0.71,true");
}

TEST_F(MoveHandlers, TeleportServerStateAndFighterPlacement) {
    Deliver(MSG_S2C_PLAYER_INSTANT_MOVE, kMonster, Body().Pos(1234, -550).Put<uint8_t>(0));
    // Hundredths again: 1234 and -550 give 12.34 and -5.5.
    EXPECT_NEAR(monster->GetPositionX(), 12.34f, 1e-4f);
    EXPECT_NEAR(monster->GetPositionZ(), -5.5f, 1e-4f);

    Deliver(MSG_S2C_AI_MOVING_STATUS, kMonster, Body().Put<uint8_t>(1));
    EXPECT_EQ(monster->_servermovestate, 1);

    // Body (id, a, b) places a player at x = b, z = a and stops it; the header id is not used.
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kPlayer, MoveList(0, 0, 500, 0));
    // The header names the monster and the body the player, so a handler that took the header id
    // would move the wrong unit. These coordinates are floats already in world units and are not
    // divided by 100.
    Deliver(MSG_S2C_SET_FIGHTER_POS, kMonster, Body().Put<uint32_t>(kPlayer).Put(12.5f).Put(30.0f));
    EXPECT_FLOAT_EQ(player->GetPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(player->GetPositionZ(), 12.5f);
    EXPECT_FALSE(Walking(player));
    Deliver(MSG_S2C_SET_FIGHTER_POS, kPlayer, Body().Put<uint32_t>(kMonster).Put(1.0f).Put(2.0f));
    EXPECT_NEAR(monster->GetPositionX(), 12.34f, 1e-4f);  // not a player: unchanged
}

// A zero in either component leaves the unit as it was, and so does a tower with a full direction.
// The monster and the player both turn with (1, 100), but only the monster's turn is complete at
// once.
TEST_F(MoveHandlers, FacingNeedsBothComponentsAndSkipsTowers) {
    struct Case {
        ClientCharacter* unit;
        int16_t x, y;
        bool turned, immediately;
    } cases[] = {
        {monster, 0, 100, false, false}, {monster, 1, 0, false, false}, {monster, 1, 100, true, true},
        {player, 1, 100, true, false},   {tower, 1, 100, false, false},
    };
    for (const Case& c : cases) {
        // Starts from a direction that matches none of the cases, so an ignored message cannot
        // look like a turn.
        c.unit->SetDir(-1, -1, true);
        const float before = c.unit->_dirt;
        // The header id is 0 because the body names the unit. The second component is written
        // before the first.
        Deliver(MSG_CHANGEDIR, 0, Body().Put<uint32_t>(c.unit->ID()).Put(c.y).Put(c.x));
        EXPECT_EQ(c.unit->GetDir().x == c.x && c.unit->GetDir().z == c.y, c.turned) << c.unit->ID() << c.x;
        if (!c.turned) {
            EXPECT_EQ(c.unit->_dirt, before);
            continue;
        }
        // `_dirc` equals `_dirt` when the turn was immediate; for the player the two must still
        // differ after the message.
        EXPECT_EQ(c.unit->_dirc == c.unit->_dirt, c.immediately) << c.unit->ID();
    }
}

TEST_F(MoveHandlers, LimitedRotationBeginsEndsAndIgnoresOtherStates) {
    auto limited = [](int16_t state) {
        return Body().Put<uint32_t>(999).Put(3.5f).Put<int16_t>(100).Put<int16_t>(0).Put(state);
    };
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kPlayer, MoveList(0, 0, 500, 0));
    Deliver(MSG_CHANGEDIR_LIMITED, kPlayer, limited(0));  // the header id names the unit
    EXPECT_TRUE(player->m_bNeedLimitedRotation);
    EXPECT_FLOAT_EQ(player->m_fRotationSpeed, 3.5f);
    EXPECT_FALSE(Walking(player));
    // Sent while the rotation is on, so the flag staying set shows that state 2 does not end it.
    // State 0 began it above and state 1 ends it below.
    Deliver(MSG_CHANGEDIR_LIMITED, kPlayer, limited(2));
    EXPECT_TRUE(player->m_bNeedLimitedRotation);
    // Set by hand, so that the end of the rotation has something to clear.
    player->EnablePlayerProperty(PROPERTY_NEEDUPDATEDIR);
    Deliver(MSG_CHANGEDIR_LIMITED, kPlayer, limited(1));
    EXPECT_FALSE(player->m_bNeedLimitedRotation);
    EXPECT_FALSE(player->HasPlayerProperty(PROPERTY_NEEDUPDATEDIR));
}

// The follower's `IsAssaultMoving` picks the route. Without a dash the message goes to the
// follower's own verification; during one it goes to the dash manager, and the end flag decides
// whether the dash is finished as well.
TEST_F(MoveHandlers, DashSyncVerifiesOrFinishesTheDash) {
    Record("Saroq.VGameMoveCtrl", "VerifyAssaultPos",
           "string.format('verify(%g,%g,%g,%s)', a[2], a[3], a[4], tostring(a[5]))");
    env.DoString(R"(
        local patch = require('patch')
        patch.replace('Saroq.AssaultMgr', 'OnGetAssaultServerSyncPos', function(self, p, e)
            rec[#rec + 1] = string.format('sync(%g,%g,%s)', p.x, p.y, tostring(e)) end)
        patch.replace('Saroq.AssaultMgr', 'finishAssault', function(self, p)
            rec[#rec + 1] = string.format('finish(%g,%g,%g)', p.x, p.y, p.z) end))");
    // The place is (2.5, -1) in world units and 1.5 is passed as the height in a verification. The
    // second position, (0, 100), appears in none of the recorded calls.
    auto sync = [](bool end) { return Body().Pos(250, -100).Put(1.5f).Pos(0, 100).Put<uint8_t>(end); };
    Saroq::VGamePlayerMoveCtrl* ctrl = player->GetMoveCtrl();

    Deliver(MSG_S2C_ASSAULTSYNC_POS, kPlayer, sync(true));
    EXPECT_EQ(Recorded(), "verify(2.5,1.5,-1,true)");

    ctrl->SetIsAssaultMoving(true);
    Deliver(MSG_S2C_ASSAULTSYNC_POS, kPlayer, sync(false));
    EXPECT_EQ(Recorded(), "sync(2.5,-1,false)");
    EXPECT_TRUE(ctrl->IsAssaultMoving());
    Deliver(MSG_S2C_ASSAULTSYNC_POS, kPlayer, sync(true));
    // The sync takes a flat point, so its y is the ground coordinate -1. The finish takes a full
    // vector with that value as z and 0 as height; the 1.5 is not used.
    EXPECT_EQ(Recorded(), "sync(2.5,-1,true) finish(2.5,0,-1)");
    // `finishAssault` is replaced here, so the flag is lowered outside that function's body.
    EXPECT_FALSE(ctrl->IsAssaultMoving());
}

TEST_F(MoveHandlers, UnknownUnitsAndEmptyHandlersChangeNothing) {
    Steering(true);
    const uint32_t nobody = 4242;
    Deliver(MSG_PLAYERVERIFYPOS, nobody,
            Body().Pos(1, 1).Pos(1, 1).Put<uint8_t>(0).Put(0.0f).Put<uint8_t>(0));
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, nobody, MoveList(0, 0, 500, 0));
    Deliver(MSG_S2C_PLAYER_RESETMOVE, nobody, {});
    Deliver(MSG_S2C_PLAYER_INSTANT_MOVE, nobody, Body().Pos(1, 1).Put<uint8_t>(0));
    // Header and body disagree on purpose: this message and the next name a known player in the
    // header and nobody in the body. The limited rotation after them does the reverse, and the
    // player must stay untouched by all three.
    Deliver(MSG_S2C_SET_FIGHTER_POS, kPlayer, Body().Put<uint32_t>(nobody).Put(1.0f).Put(1.0f));
    Deliver(MSG_CHANGEDIR, kPlayer, Body().Put<uint32_t>(nobody).Put<int16_t>(5).Put<int16_t>(5));
    Deliver(MSG_CHANGEDIR_LIMITED, nobody,
            Body().Put<uint32_t>(kPlayer).Put(1.0f).Put<int16_t>(1).Put<int16_t>(1).Put<int16_t>(0));
    Deliver(MSG_S2C_ASSAULTSYNC_POS, nobody, Body().Pos(1, 1).Put(0.0f).Pos(1, 1).Put<uint8_t>(1));
    Deliver(MSG_S2C_RESET_MOVE_DATA, nobody, {});
    // Short bodies read as zeros.
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kMonster, {1});
    // Four bytes are too few for these messages. The checks after the loop make sure that the
    // player neither moved nor began a limited rotation and that the scripts heard nothing.
    for (int type : {1129, 1135, 27108, 27109}) Deliver(type, kPlayer, {1, 2, 3, 4});
    EXPECT_FALSE(player->m_bNeedLimitedRotation);
    EXPECT_FLOAT_EQ(player->GetPositionX(), 0.0f);
    EXPECT_EQ(Joys(), "");
}

TEST_F(MoveHandlers, MoveRequestSendsThousandthsSecondAxisFirst) {
    ConnectBattle();
    Saroq::BattleCommonMoveManager::RoleMoveToTarget(1.2345f, 2.0f, -0.5f, 3.0f);
    auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, MSG_C2S_PLAYER_MOVE_REQ1);
    EXPECT_EQ(frames[0].id, kRole);
    BodyReader r{frames[0].body};
    // The arguments (1.2345, 2, -0.5, 3) leave as 2000, 1234, 3000, -500: each pair is swapped and
    // multiplied by 1000, and the fraction is dropped.
    EXPECT_EQ(r.Get<int32_t>(), 2000);
    EXPECT_EQ(r.Get<int32_t>(), 1234);
    EXPECT_EQ(r.Get<int32_t>(), 3000);
    EXPECT_EQ(r.Get<int32_t>(), -500);
    EXPECT_EQ(r.Get<float>(), 0.0f);
    // Four 4-byte integers and one float make 20 bytes, so nothing follows the values just read.
    EXPECT_EQ(frames[0].body.size(), 20u);

    // Far beyond the wire range: the largest value, not a wrapped one.
    Saroq::BattleCommonMoveManager::RoleMoveToTarget(1e30f, -1e30f, 0, 0);
    frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    BodyReader big{frames[0].body};
    // The second argument, -1e30, is sent first, which is why the smallest value comes before the
    // largest.
    EXPECT_EQ(big.Get<int32_t>(), INT32_MIN);
    EXPECT_EQ(big.Get<int32_t>(), INT32_MAX);
}

// The main role's follower asks the server to move once the unit has had a frame.
TEST_F(MoveHandlers, FollowerMoveOrderGoesOutAfterTheFirstFrame) {
    ConnectBattle();
    // Zero stands for a unit that has not had a frame yet; the order given in this state sends
    // nothing.
    role->m_nowUpdateFrameTime = 0;
    role->GetMoveCtrl()->TryMoveTo(1, 2, 3, 4);
    EXPECT_TRUE(Sent().empty());
    role->m_nowUpdateFrameTime = 1'800'000'000'000;
    role->GetMoveCtrl()->TryMoveTo(1, 2, 3, 4);
    auto frames = Sent();
    // One frame and not two: the earlier order was dropped, not kept until the unit had its frame.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, MSG_C2S_PLAYER_MOVE_REQ1);
    BodyReader r{frames[0].body};
    EXPECT_EQ(r.Get<int32_t>(), 2000);
    EXPECT_EQ(r.Get<int32_t>(), 1000);
    EXPECT_EQ(r.Get<int32_t>(), 4000);
    EXPECT_EQ(r.Get<int32_t>(), 3000);
}

TEST_F(MoveHandlers, StopRequestEndsClientControlAndReportsPlaceAndFacing) {
    ConnectBattle();
    Steering(true);
    role->SetPosition(1.239f, 0.0f, -2.5f);
    role->SetDir(3.0f, 4.0f, true);
    // The path begins about where the role stands, so taking it does not carry the role to another
    // place before the stop.
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kRole, MoveList(123, -250, 600, -250));
    ASSERT_TRUE(Walking(role));
    // Raised by hand, so that `RoleStop` has client control to end.
    pre->m_bClientMoveControl = true;
    CharacterManager* cm = CharacterManager::Instance();
    manager->RoleStop();
    // Taken after the stop was sent, so it can be a little later than the time in the message;
    // hence the tolerance of 1000 below.
    const uint64_t now = cm->GetServerTimeByClientTime();
    EXPECT_FALSE(Walking(role));
    EXPECT_FALSE(pre->m_bClientMoveControl);

    auto frames = Sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, MSG_C2S_CPM_SET_MOVE_CLIENTCONTROLSTATE);
    EXPECT_EQ(frames[0].body, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(frames[1].type, MSG_C2S_PLAYER_STOP_REQ);
    BodyReader r{frames[1].body};
    EXPECT_EQ(r.Get<uint32_t>(), 0u);
    EXPECT_NEAR(static_cast<double>(r.Get<uint64_t>()), static_cast<double>(now), 1000.0);
    // z comes first, in hundredths, and fractions are cut and not rounded: -2.5 gives -250 and
    // 1.239 gives 123.
    EXPECT_EQ(r.Get<int16_t>(), -250);
    EXPECT_EQ(r.Get<int16_t>(), 123);
    // The facing (3, 4) has length 5, so its unit vector is (0.6, 0.8); times 100 and with z first
    // that is 80, then 60.
    EXPECT_FLOAT_EQ(r.Get<float>(), 80.0f);
    EXPECT_FLOAT_EQ(r.Get<float>(), 60.0f);
    EXPECT_EQ(frames[1].body.size(), 24u);

    // Without steering the role keeps its path; a role without facing reports zeros, not NaN.
    Steering(false);
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kRole, MoveList(123, -250, 600, -250));
    // Written straight to the field. A vector of length zero cannot be scaled to length 1, since
    // that would divide zero by zero.
    role->_dir = Vector3(0, 0, 0);
    manager->RoleStop();
    EXPECT_TRUE(Walking(role));
    frames = Sent();
    ASSERT_EQ(frames.size(), 2u);
    BodyReader z{frames[1].body};
    // Skips the fields before the facing: 4 + 8 + 2 + 2 = 16 bytes.
    z.at = 16;
    EXPECT_EQ(z.Get<float>(), 0.0f);
    EXPECT_EQ(z.Get<float>(), 0.0f);
}

TEST_F(MoveHandlers, ScriptsReachTheRequestsAndReplaceHandlers) {
    ConnectBattle();
    env.DoString(R"(
        local M = Saroq.BattleCommonMoveManager
        M.RoleMoveToTarget(1, 2, 3, 4)
        M.Instance().m_bGoSwitch = true
        require('patch').replace('Saroq.BattleCommonMoveManager', 'CallBack_PlayerResetMove',
            function(self, id) replaced = id end))");
    EXPECT_TRUE(manager->m_bGoSwitch);
    // Read before the deliveries below, so the one request found is the script's own.
    EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{MSG_C2S_PLAYER_MOVE_REQ1}));
    Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kPlayer, MoveList(0, 0, 500, 0));
    Deliver(MSG_S2C_PLAYER_RESETMOVE, kPlayer, {});
    EXPECT_TRUE(Walking(player));  // the replacement ran instead
    EXPECT_TRUE(env.DoStringResult<bool>("return replaced ~= nil"));
}

// While the client steers the main role, its path does not turn it: the player's input does,
// unless the role's facing is set to follow its moves. Other units always face their path.
TEST_F(MoveHandlers, TheSteeredMainRoleKeepsItsFacingOnAPath) {
    struct Case {
        const char* what;
        ClientCharacter* unit;
        bool clientControl;
        bool facingFollowsMoves;
        bool facesPath;
    } cases[] = {
        {"role, server move", role, false, false, true},
        {"role, client steering", role, true, false, false},
        {"role, facing follows moves", role, true, true, true},
        {"player, client steering", player, true, false, true},
    };
    // The units are used again from case to case, so each round puts back the path, the facing
    // flag and the status it changed. The status is always the role's, also in the player's case,
    // which shows that steering the role does not affect how others turn.
    for (const Case& c : cases) {
        if (c.clientControl) AddStatus(*role, Saroq::PreMoveMgr::kKeyboardMoveStatus);
        ASSERT_EQ(pre->IsMoveInClientControl(), c.clientControl) << c.what;
        ClientCharacter* u = c.unit;
        u->SetIsMoveDirControlModelDir(c.facingFollowsMoves);
        u->SetFinalMoveSpeed(2.0f);
        u->SetPosition(0.0f, 0.0f, 0.0f);
        // Facing -x while the path runs along +z, so the two outcomes cannot be confused: a kept
        // facing reads (-1, 0), a turned one (0, 1).
        u->SetDir(-1, 0, true, false);
        Saroq::VGamePlayerMoveCtrl* ctrl = u->GetMoveCtrl();
        ctrl->OnResetMove(u);
        ctrl->PushMoveTo(u, Vector3(0, 0, 5), true, Vector2());
        // A tenth of a second at speed 2 is 0.2 units, far short of the target 5 units away, so
        // the unit is still on its path when its facing is read.
        Saroq::GlobalUpdateManager::Instance()->deltatime = 0.1f;
        EXPECT_TRUE(ctrl->ApplyMoving(u)) << c.what;
        EXPECT_GT(u->GetPositionZ(), 0.0f) << c.what;  // it walks either way
        EXPECT_NEAR(u->GetDir().x, c.facesPath ? 0.0f : -1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(u->GetDir().z, c.facesPath ? 1.0f : 0.0f, 1e-5f) << c.what;
        ctrl->OnResetMove(u);
        u->SetIsMoveDirControlModelDir(false);
        if (c.clientControl) RemoveStatus(*role, Saroq::PreMoveMgr::kKeyboardMoveStatus);
    }
}

}  // namespace
