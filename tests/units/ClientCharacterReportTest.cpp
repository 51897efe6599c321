// The unit's value report to real scripts: one batched call per frame, the snapshot on sight entry.
#include <gtest/gtest.h>

#include "ClientCharacterFixture.h"

namespace {

using Report = ClientCharacterFixture;

// A batch starts with the unit's id, then gives each changed value as a type number followed by
// its fields: 4 with x, y, z and 6 with the side. Three moves leave one mark, and the fields are
// those of the last move, 3, 0, 4.
TEST_F(Report, OneBatchPerFrameWithTheLastValues) {
    ClientCharacter* u = Take();
    u->SetID(21);
    Drop(u);
    u->SetPosition(1, 1, false);
    u->SetPosition(2, 2, false);
    u->SetPosition(3, 4, false);
    u->SetPlayerSide(2);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "value(21,4,3.0,0.0,4.0,6,2)");
    u->UpdateValueChangeToLua();  // nothing marked since
    EXPECT_EQ(Calls(), "");
}

TEST_F(Report, AttributesTravelAsTriples) {
    ClientCharacter* u = Take();
    u->SetID(5);
    Drop(u);
    u->SetAttribute(CharAttr_HP, 100);
    u->SetAttribute(CharAttr_MaxHP, 120);
    u->SetAttribute(CharAttr_HP, 90);
    u->UpdateValueChangeToLua();
    // Each triple is 7, the attribute's index and its value, so HP is index 1 and MaxHP index 8.
    // The two HP writes give one triple with 90.
    EXPECT_EQ(Calls(), "value(5,7,1,90.0,7,8,120.0)");
    u->SetAttribute(CharAttr_HP, 90);  // unchanged: not sent
    u->SetAttribute(CharAttr_MP, -3);  // stored as 0, which it already was
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
    u->SetAttribute(CharAttr_HP, -3);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "value(5,7,1,0.0)");
}

TEST_F(Report, SnapshotCarriesEveryValueAndTheNonZeroAttributes) {
    ClientCharacter* u = Take();
    u->SetID(8);
    u->SetCharType(0x41);
    u->SetName("Kai");
    u->SetPosition(1.5f, 2.0f, 3.0f);
    u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    u->SetDir(0, 1, true);
    u->SetPlayerProfession(301);
    u->SetAppearance(33);
    // Goes out as 1, since 32 is taken off, just as GetAppearance turns 65 into 1.
    u->SetModelWight(2);
    u->SetModelHight(4);
    u->SetScale(0.5f);
    u->SetMonsterType(eMonsterType_Wild);
    u->SetPlayerSide(1);
    u->SetMasterID(3);
    u->UpdateBatHeroLv(7);
    u->SetAttribute(CharAttr_HP, 100);
    u->SetAttribute(CharAttr_MP, 0);
    u->SetAttribute(CharAttr_MaxHP, 100);
    u->GetLuaParam(static_cast<int>(eGameLUAInteractionType::ePlayerEnterMySight));
    // The size is sent at the unit's scale; then 2 attributes of 3.
    EXPECT_EQ(
        Calls(),
        "enter(8,65,Kai,1.5,2.0,3.0,0.0,1.0,301,1,1.0,2.0,1,1,3,2097152,true,7,false,2,1,100.0,8,100.0)");
    // The snapshot replaced the pending marks: no batch follows.
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
}

TEST_F(Report, BatchSendsTheSizeAtScaleOne) {
    ClientCharacter* u = Take();
    u->SetID(2);
    u->SetScale(2);
    Drop(u);
    u->SetModelWight(1);
    u->SetModelHight(3);
    u->UpdateValueChangeToLua();
    // The batch carries 1 and 3 as they were set, while the getter applies the scale: 3 times 2 is
    // 6.
    EXPECT_EQ(Calls(), "value(2,8,1.0,3.0)");
    EXPECT_FLOAT_EQ(u->GetModelHight(), 6);
}

TEST_F(Report, UnboundCallbacksDropTheMarksAndSkipTheSnapshot) {
    ClientCharacter* u = Take();
    u->SetID(6);
    // With no callback to call, both paths must still empty their marks, or old changes would go
    // out once callbacks are bound again.
    CSharpCallLuaUtil::ClearFuncation();
    u->SetPlayerSide(3);
    u->UpdateValueChangeToLua();
    EXPECT_TRUE(u->changePlayerType.empty());
    u->SetAttribute(CharAttr_HP, 1);
    u->GetLuaParam(static_cast<int>(eGameLUAInteractionType::eCreatePlayer));
    EXPECT_TRUE(u->changeAttributeType.empty());
    EXPECT_EQ(Calls(), "");
}

TEST_F(Report, MarksOffAreLostNotDelayed) {
    ClientCharacter* u = Take();
    u->SetID(1);
    Drop(u);
    // The flag counts when the setter runs, so turning it back on before the batch does not bring
    // the side change back.
    u->sendValueToLua = false;
    u->SetPlayerSide(4);
    u->sendValueToLua = true;
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
}

TEST_F(Report, ScriptErrorReachesTheCallerAndStillClearsTheMarks) {
    env.DoString("EventManager_PlayerValueChange = function() error('bad batch') end");
    // Init runs again so that the callback in use is the failing one.
    CSharpCallLuaUtil::Init(env);
    ClientCharacter* u = Take();
    u->SetPlayerSide(1);
    EXPECT_THROW(u->UpdateValueChangeToLua(), LuaException);
    EXPECT_TRUE(u->changePlayerType.empty());
    EXPECT_EQ(lua_gettop(env.L()), 0);
}

}  // namespace
