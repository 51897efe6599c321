// The effects of statuses through the real effect manager: effect files from a data bundle, effect
// models from the effect bundle, units in the registry, the scripts choosing the effect file.
#include <gtest/gtest.h>

#include "core/DataConfigManager.h"
#include "tests/effects/LiveEffectFixture.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace {

using Rec = SPlayerStatusDataOfClient;

// Follows a status from its table row, through the scripts that choose the file, to a live effect
// in the manager. A record keeps the id of its effect in _effect, 0 meaning none; the tests
// compare that id with the manager's effects and with the log of script questions.
class StatusEffect : public LiveEffectFixture {
protected:
    void SetUp() override {
        LiveEffectFixture::SetUp();
        Model("fx/ball.prefab");
        // The long life keeps the effect from running out by itself, so when it disappears in a
        // test, the status ended it. The status rows say .ini, yet the effect is found under its
        // .txt name.
        Config("buff.txt", "[main]\nMode=life\nModel=fx/ball.prefab\nLife=100000\n[Instance]\nlife=100000\n");
        Config("buffend.txt", "[main]\nMode=life\nModel=fx/ball.prefab\nLife=300\n[Instance]\nlife=300\n");
        List("buff.txt\nbuffend.txt\n");
        Start();
        Tick();
        BindCallbacks();
        // The scripts note every question and answer the row's name (none for status 799).
        scripts->DoString(R"(
            function StatusManager_GetGoHomeEffect(prof, skin, status, name, row, master, isStatus, src)
                calls[#calls + 1] = table.concat({'52', prof, skin, status, name, row, master,
                                                  tostring(isStatus), src}, ',')
                if status == 799 then return nil end
                return name
            end
        )");
        CSharpCallLuaUtil::Init(*scripts);
        // nEffectParent picks the placement: 0 runs from holder to source, 2 from source to
        // holder, 1 sits on the holder, and 4 places nothing. Row 704 has a placement of its own
        // default but no usable names, and 799 is the status the scripts leave unanswered.
        Saroq::DataConfigManager::Instance()->AddConfigs("dicStatusListData", R"([
            {"nStatusID": 700, "nLevel": 1, "strStatusEffect": "buff.ini", "strStatusEffectEnd": "buffend.ini",
             "nEffectParent": 0, "dwStatusKeepTime": 200, "nCounts": 3},
            {"nStatusID": 701, "nLevel": 1, "strStatusEffect": "buff.ini", "strStatusEffectEnd": "buffend.ini",
             "nEffectParent": 2},
            {"nStatusID": 702, "nLevel": 1, "strStatusEffect": "buff.ini", "nEffectParent": 1},
            {"nStatusID": 703, "nLevel": 1, "strStatusEffect": "buff.ini", "strStatusEffectEnd": "buffend.ini",
             "nEffectParent": 4},
            {"nStatusID": 704, "nLevel": 1, "strStatusEffect": "null", "strStatusEffectEnd": "test.ini"},
            {"nStatusID": 799, "nLevel": 1, "strStatusEffect": "buff.ini"}])");
        ClientCharacterManager::Instance()->GetMainRole();  // and the placeholder
        holder = Unit(21, 10, 10);
        source = Unit(22, 12, 10);
        // The profession the scripts are told is the source's: 105 shows up in each expected
        // question.
        source->SetPlayerProfession(105);
        // Empties the log, so the tests see only questions raised by their own statuses.
        TakeCalls();
    }
    // Ends the holder's statuses while units and effect manager still exist, then drops the shared
    // records and tables that would otherwise reach the next test. The base fixture goes last.
    void TearDown() override {
        if (holder) holder->GetStatusMgr()->Clear();
        Rec::ClearAllData();
        Saroq::DataConfigManager::Instance()->ClearCache();
        ClientCharacterManager::Instance()->ClearMainRole();
        LiveEffectFixture::TearDown();
    }
    // The source id is stored as given, so a test can name an unregistered unit (99) or the holder
    // itself (21). The holder is always the target.
    Rec* Add(int32_t status, uint32_t from) {
        Rec* r = Rec::CreatePlayerStatusData();
        r->nStatusID = status;
        r->sLevel = 1;
        r->uiSourcePlayerID = from;
        r->uiTagetPlayerID = holder->ID();
        r->dwStartTime = Now();
        EXPECT_TRUE(holder->GetStatusMgr()->AddStatus(r));
        return r;
    }
    EffectBase* Effect(uint32_t id) { return mgr().GetEffectBase(id); }
    ClientCharacter* holder = nullptr;
    ClientCharacter* source = nullptr;
};

TEST_F(StatusEffect, SourceModeShowsOnTheHolderTowardTheSourceAndEndsOnTheSource) {
    Rec* r = Add(700, 22);
    const uint32_t id = r->_effect;
    ASSERT_NE(id, 0u);
    // The values after 52 are profession, skin, status, file, row, master, whether this is the
    // running effect, and source. The end effect asks the same question with false in the second
    // last place.
    EXPECT_EQ(TakeCalls(), "52,105,0,700,buff.ini,700,0,true,22");
    EffectBase* e = Effect(id);
    EXPECT_EQ(e->_filename, "buff.txt");
    EXPECT_EQ(e->GetSrcID(), 21u);
    EXPECT_EQ(e->GetDrtID(), 22u);
    // 200 from dwStatusKeepTime times 3 from nCounts gives 600.
    EXPECT_EQ(e->FlyTime(), 600);  // the keep time times the count

    // Counted while the running effect is alive, so losing it and gaining the end effect leaves
    // the number equal.
    const size_t before = mgr().EffectCount();
    holder->GetStatusMgr()->RemoveStatus(r);
    EXPECT_EQ(TakeCalls(), "52,105,0,700,buffend.ini,700,0,false,22");
    EXPECT_FALSE(Alive(id));                 // no dead clip: it goes at once
    ASSERT_EQ(mgr().EffectCount(), before);  // one gone, the end effect made
    // The newest effect stands at the back of the list.
    EffectBase* end = mgr().m_lstEffectBase.back();
    EXPECT_EQ(end->_filename, "buffend.txt");
    EXPECT_EQ(end->GetSrcID(), 22u);
    EXPECT_EQ(end->GetDst(), nullptr);
}

TEST_F(StatusEffect, PlaceholdersAndOneUnitPairsShowWhatTheirModeAllows) {
    // Source not registered: on the holder toward the placeholder, and no end effect.
    Rec* lost = Add(700, 99);
    ASSERT_NE(lost->_effect, 0u);
    EXPECT_EQ(Effect(lost->_effect)->GetDrtID(), ClientCharacterManager::INVALID_CHAR_ID);
    // Copied because the record is not to be read once its status is removed.
    const uint32_t lostEffect = lost->_effect;
    TakeCalls();
    holder->GetStatusMgr()->RemoveStatus(lost);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_FALSE(Alive(lostEffect));

    // Source to holder needs two real units.
    const size_t none = mgr().EffectCount();
    // Source and holder are the same unit here, which leaves mode 2 without a pair.
    Rec* self = Add(701, 21);
    EXPECT_EQ(self->_effect, 0u);
    holder->GetStatusMgr()->RemoveStatus(self);
    for (int32_t status : {703, 704}) {  // no placement; no names
        Rec* r = Add(status, 22);
        EXPECT_EQ(r->_effect, 0u) << status;
        holder->GetStatusMgr()->RemoveStatus(r);
    }
    // Covers the self-cast status and both rows of the loop: with nothing to place or name, the
    // scripts are not even asked.
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(mgr().EffectCount(), none);

    // With two units the direction is the reverse of status 700: from 22 to 21.
    Rec* pair = Add(701, 22);
    ASSERT_NE(pair->_effect, 0u);
    EXPECT_EQ(Effect(pair->_effect)->GetSrcID(), 22u);
    EXPECT_EQ(Effect(pair->_effect)->GetDrtID(), 21u);
    Rec* unanswered = Add(799, 22);  // the scripts name no file: nothing is made
    EXPECT_EQ(unanswered->_effect, 0u);
}

TEST_F(StatusEffect, AnEffectOnADeadUnitWaitsForItsRelive) {
    holder->SetDead(true);
    Rec* r = Add(702, 22);
    EXPECT_EQ(r->_effect, 0u);
    // The status was accepted while the unit was dead; reviving it creates the effect and fills in
    // the record's id.
    holder->DoRelive();
    ASSERT_NE(r->_effect, 0u);
    EXPECT_EQ(Effect(r->_effect)->GetSrcID(), 21u);

    // A status gone before the relive shows nothing.
    holder->SetDead(true);
    // Refreshing on a dead unit drops the running effect and leaves the new one waiting, so the
    // removal below has a pending effect to cancel.
    holder->GetStatusMgr()->RefreshStatusEffect(702);
    EXPECT_EQ(r->_effect, 0u);
    holder->GetStatusMgr()->RemoveStatus(r);
    const size_t count = mgr().EffectCount();
    holder->DoRelive();
    EXPECT_EQ(mgr().EffectCount(), count);
}

TEST_F(StatusEffect, RefreshRestartsTheEffectAndEveryEndLetsItGo) {
    Rec* r = Add(700, 22);
    const uint32_t first = r->_effect;
    // Moves the clock so that a restarted effect has a different start time from the first one.
    Clock(Now() + 500);
    holder->GetStatusMgr()->RefreshStatusEffect(700);
    EXPECT_FALSE(Alive(first));
    ASSERT_NE(r->_effect, 0u);
    EXPECT_EQ(Effect(r->_effect)->StartTime(), Now());  // from its start again
    holder->GetStatusMgr()->RefreshStatusEffect(55);    // no such status

    const uint32_t second = r->_effect;
    holder->GetStatusMgr()->Clear();  // no end effects on a clear
    EXPECT_FALSE(Alive(second));
    // Zero also shows that buffend was not made, though status 700 names it.
    EXPECT_EQ(mgr().EffectCount(), 0u);

    Rec* destroyed = Add(701, 22);
    const uint32_t third = destroyed->_effect;
    ASSERT_NE(third, 0u);
    // Destroys the record directly, without going through the status manager; its effect has to
    // end this way as well.
    Rec::DestoryPlayerStatusData(destroyed->ID);
    EXPECT_FALSE(Alive(third));
}

}  // namespace
