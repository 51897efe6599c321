// The unit's death, fade, relive and the destroy chain back to the pools.
#include <gtest/gtest.h>

#include "ClientCharacterFixture.h"
#include "battle/BattleManager.h"
#include "core/GamePoolManager.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

using Death = ClientCharacterFixture;

// Follows a unit from death to its return to the pool. A unit has two death states, the server's
// (IsPlayerDead) and its own (IsDead): SetPlayerDead(true) sets both, SetPlayerDead(false) clears
// only the first, and DoRelive clears both. A nonzero m_uDeadTime marks a running fade, which
// DeadProcess advances until the unit goes to the hidden layer. Destory ends the unit's use at
// once, or after fDeadTime through a timer; usingSeq is 0 while a record rests in its pool.
TEST_F(Death, ServerDeathSetsBothStatesAndTellsTheScripts) {
    ClientCharacter* u = Take();
    u->SetID(14);
    SceneObject* info = SceneObject::create("info", u->GetGameObject()->transform());
    u->_information = info;
    u->EnablePlayerProperty(PROPERTY_SELECTED | PROPERTY_BEATTACKING);
    // The height of 3 makes the two calls distinguishable: death leaves the unit at 3, and
    // withdrawing the server state puts it at 0.
    u->SetPosition(Vector3(1, 3, 2));
    u->SetPlayerDead(true);
    EXPECT_EQ(u->IsPlayerDead(), 1);
    EXPECT_TRUE(u->IsDead());
    EXPECT_TRUE(u->bHaveDieAni);
    EXPECT_FALSE(u->HasPlayerProperty(PROPERTY_SELECTED | PROPERTY_BEATTACKING));
    EXPECT_FALSE(info->activeSelf());
    EXPECT_EQ(Calls(), "dead(14)");
    EXPECT_FLOAT_EQ(u->GetPosition().y, 3);

    u->SetPlayerDead(false);  // only the server state: back on the ground
    EXPECT_EQ(u->IsPlayerDead(), 0);
    EXPECT_TRUE(u->IsDead());
    EXPECT_FLOAT_EQ(u->GetPosition().y, 0);
}

TEST_F(Death, DoDeadAndDoReliveAreNotReportedAsValues) {
    ClientCharacter* u = Take();
    u->SetID(15);
    Drop(u);
    u->DoDead();
    // The flag has to be on again after the call, and the update that follows must add no value
    // report; the log then holds the death call alone.
    EXPECT_TRUE(u->sendValueToLua);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "dead(15)");

    int revived = 0;
    u->SetReliveCallback([&] { ++revived; });
    // A null callback does not replace the stored one, so the relive below still counts 1.
    u->SetReliveCallback(nullptr);  // ignored
    // Gives the offset a value other than 0, so the check after DoRelive shows a real reset.
    u->m_fDeadZOffset = 2;
    Clock(4321);
    u->DoRelive();
    EXPECT_FALSE(u->IsDead());
    EXPECT_EQ(u->IsPlayerDead(), 0);
    EXPECT_FLOAT_EQ(u->GetDeadZOffset(), 0);
    EXPECT_EQ(u->m_uIdleStartTime, 4321u);
    EXPECT_EQ(revived, 1);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "relive(15)");
    u->DoDead();
    // A callback serves one relive and is then released; a unit that revives again must register
    // it anew.
    u->DoRelive();
    EXPECT_EQ(revived, 1);  // once, then forgotten
    Calls();
}

TEST_F(Death, MarksComeBackOnWhenTheDeathCallRaises) {
    // Init comes after the redefinition, so that the death call reaches the raising function.
    env.DoString("EventManager_PlayerDead = function() error('no screen') end");
    CSharpCallLuaUtil::Init(env);
    ClientCharacter* u = Take();
    // The script error reaches the caller as a LuaException, and the flag must be restored on that
    // path too. If it stayed off, the unit would send no more value changes.
    EXPECT_THROW(u->DoDead(), LuaException);
    EXPECT_TRUE(u->sendValueToLua);
}

TEST_F(Death, DeathFadeHidesAFadedUnit) {
    ClientCharacter* u = Take();
    u->SetCharType(0x10);
    u->EnablePlayerProperty(PROPERTY_DEFAULT);
    u->SetTransparent(1);
    u->SetPlayerDead(true);
    Calls();
    u->DeadProcess();  // no fade mark without the end of the death action
    EXPECT_FLOAT_EQ(u->GetTransparent(), 1);
    // The end of the "dead" action sets the mark.
    Clock(2000);
    // Set by hand in place of the finished action. From here each call takes off the alpha for the
    // time passed: 100 ms removes 0.1, so 1.0 comes down to 0.1 after nine calls.
    u->m_uDeadTime = 2000;
    int steps = 0;
    for (uint32_t t = 2100; u->m_uDeadTime != 0 && steps < 50; t += 100, ++steps) {
        Clock(t);
        u->DeadProcess();
        // The unit stays on the shown layer for as long as the mark is set, and is hidden in the
        // same call that clears it.
        if (u->m_uDeadTime != 0) EXPECT_EQ(u->GetGameObject()->layer(), Shown());
    }
    EXPECT_NEAR(steps, 9, 1);  // 1 per second, hidden at 0.1
    // The wide tolerance accepts 0 to 0.2, since float rounding can end the fade one step early or
    // late.
    EXPECT_NEAR(u->GetTransparent(), 0.1f, 0.1001f);
    EXPECT_EQ(u->GetGameObject()->layer(), Hidden());

    // Kept visible when forced in view.
    u->SetForceInView(true);
    u->ChangeModelRenderLayer(false);
    EXPECT_EQ(u->GetGameObject()->layer(), Shown());
}

// A single DeadProcess clears the mark in both rounds, so this type has no gradual fade. Only the
// layer differs: it is hidden during play and left shown once the game is over.
TEST_F(Death, TowerHidesAtOnceUnlessTheGameIsOver) {
    for (bool over : {false, true}) {
        SCOPED_TRACE(over);
        Saroq::BattleManager::IsGameOver = over;
        ClientCharacter* tower = Take();
        tower->SetCharType(0x2010);
        tower->EnablePlayerProperty(PROPERTY_DEAL_SINK);
        tower->m_uDeadTime = 500;
        tower->DeadProcess();
        EXPECT_EQ(tower->m_uDeadTime, 0u);
        EXPECT_EQ(tower->GetGameObject()->layer(), over ? Shown() : Hidden());
    }
    // The flag is static and would leak into later tests. Failed EXPECT checks do not leave the
    // function, so this line is still reached.
    Saroq::BattleManager::IsGameOver = false;
}

TEST_F(Death, DeadUnitWithoutFadeIsHiddenByTheLayerRule) {
    ClientCharacter* u = Take();
    // SetDead alone leaves no fade mark. The layer rule then hides the unit at once, unlike a
    // fading one, which stays shown.
    u->SetDead(true);
    u->ChangeModelRenderLayer(false);
    EXPECT_EQ(u->GetGameObject()->layer(), Hidden());
}

TEST_F(Death, DestroyGivesTheRootBackAndTheUnitToItsPool) {
    ClientCharacter* u = Take();
    // The root is remembered here because the unit gives it up in Destory and returns null
    // afterwards.
    SceneObject* root = u->GetGameObject();
    // These three visual states are changed from their defaults so the checks can prove that the
    // next user of the record does not inherit them.
    u->m_HasDissolveEffect = true;
    u->SetTransparent(0.4f);
    u->SetRimLightColor(true, false);
    u->Destory();
    EXPECT_EQ(u->usingSeq, 0u);
    EXPECT_EQ(u->GetGameObject(), nullptr);
    EXPECT_EQ(root->transform()->parent(), GamePoolManager::Instance()->PoolObj()->transform());  // resting
    EXPECT_FLOAT_EQ(u->GetTransparent(), 1);
    EXPECT_FALSE(u->GetRimLightState());
    EXPECT_FALSE(u->m_HasDissolveEffect);
    // The next unit gets the resting root object again.
    ClientCharacter* next = Take();
    EXPECT_EQ(next->GetGameObject(), root);
    // The reused root is back on the shown layer whatever its former unit did with it.
    EXPECT_EQ(root->layer(), Shown());
}

// Pets, souls and extra pets are three separate lists, and each gets one member so that all three
// are covered. The lists must also end up empty, or the reused owner would keep pointers to
// records that now belong to others.
TEST_F(Death, DestroyingAnOwnerDestroysItsPets) {
    ClientCharacter* owner = Take();
    ClientCharacter* pet = Take();
    ClientCharacter* soul = Take();
    ClientCharacter* extra = Take();
    owner->pets.push_back(pet);
    owner->souls.push_back(soul);
    owner->extraPets.push_back(extra);
    owner->DestoryR(0);
    for (ClientCharacter* u : {owner, pet, soul, extra}) EXPECT_EQ(u->usingSeq, 0u);
    EXPECT_TRUE(owner->pets.empty());
    EXPECT_TRUE(owner->souls.empty());
    EXPECT_TRUE(owner->extraPets.empty());
}

// Seconds advances the frame loop and the timer control together in steps of 0.1 s, because a
// delayed destroy depends on the timer and stepping frames alone is not enough.
class DelayedDestroy : public Death {
protected:
    void Seconds(float s) {
        for (float t = 0; t < s; t += 0.1f) {
            FrameLoop::step(0.1f, 0.1f);
            TimeEventControl::Instance()->Update(0.1f);
        }
    }
};

TEST_F(DelayedDestroy, WaitsForTheDeadTime) {
    ClientCharacter* bullet = Take();
    bullet->SetCharType(0x08);
    bullet->fDeadTime = 0.5f;
    bullet->Destory();
    // While the timer waits, the record still counts as in use, so the pool cannot hand it out
    // again. The checks at 0.3 s and 0.6 s lie on either side of the 0.5 s delay.
    EXPECT_NE(bullet->usingSeq, 0u);
    Seconds(0.3f);
    EXPECT_NE(bullet->usingSeq, 0u);
    Seconds(0.3f);
    EXPECT_EQ(bullet->usingSeq, 0u);
}

TEST_F(DelayedDestroy, LateTimerLeavesAReusedRecordAlone) {
    ClientCharacter* bullet = Take();
    bullet->fDeadTime = 0.5f;
    bullet->Destory();
    bullet->DestoryR(0);  // the registry cleared everything meanwhile
    ClientCharacter* reused = Take();
    // The test only means something if the pool returns the same address; otherwise the old timer
    // would have nothing to harm.
    ASSERT_EQ(reused, bullet);
    reused->SetID(99);
    // The old timer comes due at 0.5 s and must recognise that the record is in a new use,
    // although the pointer is the same.
    Seconds(1);
    EXPECT_NE(reused->usingSeq, 0u);
    EXPECT_EQ(reused->ID(), 99u);
    ASSERT_NE(reused->GetGameObject(), nullptr);
}

TEST_F(DelayedDestroy, LateTimerAfterThePoolWentAwayDoesNothing) {
    ClientCharacter* bullet = Take();
    bullet->fDeadTime = 0.5f;
    TimeEventControl* timers = TimeEventControl::Instance();
    // The count is taken relative to what is already pending, since the timer control is shared
    // and may hold other entries.
    const size_t pendingBefore = timers->PendingCount();
    bullet->Destory();
    ASSERT_EQ(timers->PendingCount(), pendingBefore + 1);
    bullet->DestoryR(0);
    ClassObjPoolBase::Dispose();  // the battle ended: resting records are deleted
    // Empties the fixture's list, so that no pointer to a deleted record remains in it.
    taken.clear();
    // The timer comes due and is gone, touching nothing of the deleted record (the sanitizer
    // build sees any touch); a record taken afterwards is a working one.
    Seconds(1);
    EXPECT_EQ(timers->PendingCount(), pendingBefore);
    ClientCharacter* fresh = Take();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->usingSeq, 0u);
    ASSERT_NE(fresh->GetGameObject(), nullptr);
}

}  // namespace
