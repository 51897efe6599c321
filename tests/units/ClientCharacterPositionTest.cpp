// The unit's logical position, its reports, facing and the carried-unit list.
#include <gtest/gtest.h>

#include <cmath>

#include "ClientCharacterFixture.h"
#include "core/DataConfigManager.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace {

using Position = ClientCharacterFixture;

TEST_F(Position, HeightReportsFromOneHundredth) {
    ClientCharacter* u = Take();
    u->SetID(1);
    Drop(u);
    u->SetPosition(0.009f);
    EXPECT_FLOAT_EQ(u->GetPosition().y, 0.009f);
    EXPECT_TRUE(u->_positionchanged);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
    // The step from 0.009 is only 0.001, yet it reports: the height is compared with the last
    // reported one, here 0, and not with the last one set. Small moves therefore add up until they
    // reach 0.01, and that limit itself counts.
    u->SetPosition(0.01f);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls().substr(0, 10), "value(1,4,");
}

TEST_F(Position, GroundMovesAlwaysReport) {
    ClientCharacter* u = Take();
    u->SetID(1);
    u->SetPosition(2, 3, false);
    u->UpdateValueChangeToLua();
    // Empties the log, so that the next check sees only the report of the repeated move.
    Calls();
    u->SetPosition(2, 3, false);  // the same place still reports
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "value(1,4,2.0,0.0,3.0)");
    u->SetPosition(NAN, NAN, false);  // not numbers: no report
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
}

TEST_F(Position, ForcedMoveReachesTheRootAtOnce) {
    ClientCharacter* u = Take();
    u->SetPosition(4, 5, true);
    EXPECT_FLOAT_EQ(u->GetGameObject()->transform()->position().x, 4);
    EXPECT_FLOAT_EQ(u->GetGameObject()->transform()->position().z, 5);
    EXPECT_FLOAT_EQ(u->GetPos().x, 4);
    // GetPos is the flat form of the position, and its y carries the world z.
    EXPECT_FLOAT_EQ(u->GetPos().y, 5);
}

TEST_F(Position, VectorFormKeepsTheHeightOutOfTheReport) {
    ClientCharacter* u = Take();
    u->SetID(2);
    Drop(u);
    u->SetPosition(Vector3(1, 7, 2));
    EXPECT_FLOAT_EQ(u->GetPosition().y, 7);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "value(2,4,1.0,7.0,2.0)");  // values as of the batch
    // The new height is in the position and in the report, but the remembered point that later
    // heights are compared with still has 0.
    EXPECT_FLOAT_EQ(u->_lastSetPostion.y, 0);
    u->SetPosition(1.0f, 7.005f, 2.0f);  // three-part form: the height alone would not report
    EXPECT_FLOAT_EQ(u->_lastSetPostion.y, 7.005f);
}

TEST_F(Position, TargetsAndFollow) {
    // The leader comes from the registry because followers find it by id.
    ClientCharacter* leader = ClientCharacterManager::Instance()->GetOrCreateClientCharacter(30, 0);
    ClientCharacter* u = Take();
    leader->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    leader->SetPosition(Vector3(6, 1.5f, 7));
    leader->SetDir(1, 0, true);
    u->SetFollowCharacterID(30);
    // Following happens in UpdatePost: position, height and facing are copied from the leader, and
    // the root object is moved in the same call.
    u->UpdatePost(0.016f);
    EXPECT_FLOAT_EQ(u->GetPosition().x, 6);
    EXPECT_FLOAT_EQ(u->GetPosition().y, 1.5f);
    EXPECT_FLOAT_EQ(u->GetPosition().z, 7);
    EXPECT_FLOAT_EQ(u->GetDirAngle(), 90);
    EXPECT_FLOAT_EQ(u->GetGameObject()->transform()->position().x, 6);
    u->SetFollowCharacterID(31);  // unknown: stays
    u->UpdatePost(0.016f);
    EXPECT_FLOAT_EQ(u->GetPosition().x, 6);

    u->PushTargetPosition(1, 2);
    u->PushTargetPosition(3, 4);
    EXPECT_EQ(u->GetTargetPositionCount(), 2);
    u->ClearTargetPosition();
    EXPECT_EQ(u->GetTargetPositionCount(), 0);
}

TEST_F(Position, DirectionGivesClockwiseYawFromForward) {
    struct Case {
        float x, z;
        bool reverse;
        float yaw;
    };
    // Yaw is the angle of (x, z) measured from +z toward +x and kept from 0 up to 360, so (-1, 0)
    // gives 270 and not -90. Reversing adds half a turn: 180 becomes 360, which is 0. A zero
    // direction sets 0 rather than keeping the 270 of the row before it. The negative zero matters
    // because atan2 returns -180 for it, which has to come out as 180.
    const Case cases[] = {
        {0, 1, false, 0},  {1, 0, false, 90}, {0, -1, false, 180}, {-1, 0, false, 270},
        {1, 0, true, 270}, {0, 0, false, 0},  {0, -1, true, 0},    {-0.0f, -1, false, 180},
    };
    ClientCharacter* u = Take();
    u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << (c.reverse ? " reversed" : ""));
        u->SetDir(c.x, c.z, true, c.reverse);
        EXPECT_NEAR(u->GetDirAngle(), c.yaw, 1e-4);
        EXPECT_NEAR(u->GetGameObject()->transform()->localEulerAngles().y, c.yaw == 360 ? 0 : c.yaw, 1e-3);
    }
}

TEST_F(Position, FacingLockedWithoutTheChangeBitButStartDirectionKept) {
    ClientCharacter* u = Take();
    u->SetID(1);
    Drop(u);
    // The unit has no change bit yet, so its facing stays 0 and nothing is reported, but the start
    // direction is still stored, scaled from -100 to -1.
    u->SetServerDir(0, -100, true);
    EXPECT_FLOAT_EQ(u->GetDirAngle(), 0);
    EXPECT_FLOAT_EQ(u->_startDirZ, -1);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
    u->SetDisableChangeDir(false);
    // With the bit set, the same call also turns the unit: (60, 80) becomes (0.6, 0.8), a yaw of
    // about 36.87 degrees.
    u->SetServerDir(60, 80, true);
    EXPECT_NEAR(u->_startDirX, 0.6f, 1e-6);
    EXPECT_NEAR(u->GetDirAngle(), std::atan2(0.6f, 0.8f) * 57.29578f, 1e-4);
    u->SetTargetDir(1.5f);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_NEEDUPDATEDIR));
    u->SetDisableChangeDir(true);
    // A locked unit ignores a new target direction, so the earlier 1.5 remains.
    u->SetTargetDir(2.5f);
    EXPECT_FLOAT_EQ(u->m_fTargetDir, 1.5f);
}

TEST_F(Position, TurnTakesTheShortWayAtTheTurnSpeed) {
    ClientCharacter* u = Take();
    u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    u->_dirc = 350;
    u->_dirt = 10;
    Delta(0.01f);  // 720 x 2.5 x 0.01 = 18 degrees
    // From 350 to 10 the short way is 20 degrees forward. One step of 18 gives 368, which wraps to
    // 8, and the next step covers the last 2 and stops on the target instead of passing it.
    u->ProcessDir();
    EXPECT_NEAR(u->GetDirAngle(), 8, 1e-3);
    u->ProcessDir();
    EXPECT_NEAR(u->GetDirAngle(), 10, 1e-3);
    // Forward would be 190 degrees and backward only 170, so the step goes from 10 to -8, which
    // wraps to 352.
    u->_dirt = 200;  // d = 190: back through 0
    u->ProcessDir();
    EXPECT_NEAR(u->GetDirAngle(), 352, 1e-3);
    // Only 10 degrees remain, less than one step of 18, so the facing lands exactly on 90.
    u->_dirc = 100;
    u->_dirt = 90;
    u->ProcessDir();
    EXPECT_NEAR(u->GetDirAngle(), 90, 1e-3);
    EXPECT_NEAR(u->GetGameObject()->transform()->localEulerAngles().y, 90, 1e-3);
}

TEST_F(Position, TurnToPointIgnoresNearPointsAndTowers) {
    ClientCharacter* u = Take();
    u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    // The unit stands at the origin and the point is about 0.07 away, too near to give a
    // direction.
    u->TurnToPoint(0.05f, 0.05f, 0, true, true);
    EXPECT_FLOAT_EQ(u->GetDirAngle(), 0);
    u->TurnToPoint(5, 0, 0, true, true);
    EXPECT_FLOAT_EQ(u->GetDirAngle(), 90);
    // As a tower the unit keeps the 90 from the turn before; the point (0, -5) would have given
    // 180.
    u->SetCharType(0x2010);
    u->TurnToPoint(0, -5, 0, true, true);
    EXPECT_FLOAT_EQ(u->GetDirAngle(), 90);
}

// The main role turns toward a point by itself only while the player steers it: with move input,
// free to move, not forced and not fixed. Other units turn only when asked to.
TEST_F(Position, MainRoleTurnsByItselfWhileItsSteeringLetsItMove) {
    // The rows tie each status to its effect, so they are loaded before a status is added. Status
    // 60 carries effect 1 and status 61 carries effect 7, and either one stops the role from
    // turning by itself.
    Saroq::DataConfigManager::Instance()->AddConfigs("dicStatusListData", R"([
        {"nStatusID": 18569, "nLevel": 1},
        {"nStatusID": 60, "nLevel": 1, "strEffectType": [1]},
        {"nStatusID": 61, "nLevel": 1, "strEffectType": [7]}])");
    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    role->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    // Adds a status to the role and returns its record, which is needed to remove that same status
    // later.
    auto status = [&](int32_t id) {
        auto* r = SPlayerStatusDataOfClient::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = 1;
        r->uiTagetPlayerID = role->ID();
        EXPECT_TRUE(role->GetStatusMgr()->AddStatus(r));
        return r;
    };
    role->TurnToPoint(5, 0);  // no move input
    EXPECT_FLOAT_EQ(role->GetDirAngle(), 0);
    status(18569);  // keyboard move input
    role->TurnToPoint(5, 0);
    EXPECT_FLOAT_EQ(role->GetDirAngle(), 90);
    for (int32_t blocking : {60, 61}) {  // fixed, then forced to attack
        SPlayerStatusDataOfClient* r = status(blocking);
        role->TurnToPoint(0, -5);
        EXPECT_FLOAT_EQ(role->GetDirAngle(), 90) << blocking;
        // Removed before the next round so that each blocking status is tested alone, while the
        // move input status stays active throughout.
        role->GetStatusMgr()->RemoveStatus(r);
    }
    // With both flags false only the target yaw changes, to 180; the facing itself is left for
    // later updates.
    role->TurnToPoint(0, -5, 0, false, false);
    EXPECT_FLOAT_EQ(role->_dirt, 180);
    EXPECT_FLOAT_EQ(role->GetDirAngle(), 90);   // not at once
    role->EnablePlayerProperty(PROPERTY_DEAD);  // a dead role may not move
    role->TurnToPoint(-5, 0);
    // The point (-5, 0) would have set 270, so the unchanged 180 shows that the call was refused.
    EXPECT_FLOAT_EQ(role->_dirt, 180);

    ClientCharacter* other = Take();
    other->SetID(9);
    other->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    other->TurnToPoint(5, 0);
    EXPECT_FLOAT_EQ(other->GetDirAngle(), 0);
    // The main role belongs to the shared registry, so its statuses are cleared here and do not
    // outlive the test.
    role->GetStatusMgr()->Clear();
}

TEST_F(Position, LimitedRotationTurnsSlowlyAndEnds) {
    ClientCharacter* u = Take();
    u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR | PROPERTY_NEEDUPDATEDIR);
    u->BeginLimitedRotation(1, 0, 90);
    EXPECT_TRUE(u->m_bNeedLimitedRotation);
    EXPECT_FLOAT_EQ(u->_dirt, 90);
    EXPECT_FLOAT_EQ(u->GetDirAngle(), 0);  // not at once
    // Ending the rotation also takes away the update bit that was set by hand above, so the
    // unfinished turn to 90 is not left pending.
    u->EndLimitedRotation();
    EXPECT_FALSE(u->m_bNeedLimitedRotation);
    EXPECT_FLOAT_EQ(u->m_fRotationSpeed, 0);
    EXPECT_FALSE(u->HasPlayerProperty(PROPERTY_NEEDUPDATEDIR));
}

TEST_F(Position, CarriedUnitList) {
    ClientCharacter* bullet = Take();
    bullet->SetID(50);
    // The call succeeds for the unit's own id although nothing is stored. An argument of 0 to
    // IsHasCollectTarID asks whether the list holds anything, and here it is still empty.
    EXPECT_TRUE(bullet->AddCollideCollectTarID(50));  // itself: not listed
    EXPECT_FALSE(bullet->IsHasCollectTarID(0));
    bullet->AddCollideCollectTarID(7);
    bullet->AddCollideCollectTarID(7);
    EXPECT_TRUE(bullet->IsHasCollectTarID(0));
    // Duplicates are kept, and each removal takes out one entry. The result tells whether an entry
    // was found, so the third removal of 7 gives false.
    EXPECT_TRUE(bullet->SubCollideCollectTarID(7));
    EXPECT_TRUE(bullet->IsHasCollectTarID(7));  // listed twice, one removed
    EXPECT_TRUE(bullet->SubCollideCollectTarID(7));
    EXPECT_FALSE(bullet->SubCollideCollectTarID(7));

    using T = ClientCharacter;
    bullet->UpdateCollideCollectTarID(T::eCollectTarID_Add, {1, 2, 3});
    bullet->UpdateCollideCollectTarID(T::eCollectTarID_Sub, {2});
    EXPECT_EQ(bullet->m_vCollideCollectTarID, (std::vector<uint32_t>{1, 3}));
    // Set replaces the whole list and still leaves out the unit's own id, 50.
    bullet->UpdateCollideCollectTarID(T::eCollectTarID_Set, {4, 50});
    EXPECT_EQ(bullet->m_vCollideCollectTarID, (std::vector<uint32_t>{4}));
    EXPECT_FALSE(bullet->getIsIgnoreBlock());
    // This kind shares the call but not the list: the ids given switch on the ignore-block flag,
    // and the stored 4 stays.
    bullet->UpdateCollideCollectTarID(T::eBulletCollideBlockStatus, {9});
    EXPECT_TRUE(bullet->getIsIgnoreBlock());
    EXPECT_EQ(bullet->m_vCollideCollectTarID, (std::vector<uint32_t>{4}));
}

TEST_F(Position, BorderIsOutsideTheOpenSquare) {
    struct Case {
        float x, y;
        bool near;
    };
    // A point is clear of the border only when both coordinates lie strictly between 112 and 216.
    // The limits themselves count as near, and so does everything beyond them, such as (0, 0) and
    // (300, 300).
    const Case cases[] = {{150, 150, false}, {112, 150, true}, {112.01f, 215.99f, false},
                          {216, 150, true},  {150, 216, true}, {150, 112, true},
                          {0, 0, true},      {300, 300, true}};
    ClientCharacter* u = Take();
    for (const Case& c : cases) EXPECT_EQ(u->IsNearBorder(c.x, c.y), c.near) << c.x << "," << c.y;
}

}  // namespace
