// The servers' attribute, view-range and equipment notices applied to real units of the registry:
// what is stored, what only reaches the account values or the scripts, and what is ignored.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/CharacterManager.h"
#include "net/CommonRoleManager.h"
#include "net/LoginBindings.h"
#include "net/ReadSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "tests/units/ClientCharacterFixture.h"
#include "units/ClientRole.h"

namespace {

// One attribute change: on the wire a 1-byte id and a 4-byte value.
struct Pair {
    uint8_t id;
    int32_t value;
};

// Hands notices straight to the role manager's handlers and looks at two units, the main role with
// id 500 and another hero with id 600. Two script callbacks are replaced by recorders, so a test
// can tell a value that was stored from one that went to the scripts.
class RoleNotices : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        env.DoString(R"(
            local function rec(name)
              return function(...) calls[#calls + 1] = {name = name, args = table.pack(...)} end
            end
            SkillManager_OnCharAttributePointCallBack = rec('points')
            CharacterManager_OnExploitNotify = rec('exploit')
        )",
                     "notices.lua");
        CSharpCallLuaUtil::Init(env);
        registry = ClientCharacterManager::Instance();
        role = registry->GetMainRole();
        role->SetID(500);
        registry->InitMainRole();
        other = registry->GetOrCreateClientCharacter(600, 0x41);  // another hero
        // Taken once here so that callbacks from the setup itself do not show up in a test's
        // expected string.
        Calls();
    }

    // A notice as the hub hands it over: header id = the unit, then the body.
    static std::unique_ptr<ReadSteamBuff> Notice(uint32_t unit, int type, std::vector<uint8_t> body) {
        auto b = std::make_unique<ReadSteamBuff>(MakeBytes(std::move(body)));
        b->SetID(unit);
        b->SetType(type);
        return b;
    }
    // A count byte, then 5 bytes per pair with the value's lowest byte first. The cast to unsigned
    // keeps the shifts well defined for negative values: -20 becomes EC FF FF FF. The count has
    // one byte, so 255 pairs are the limit.
    static std::vector<uint8_t> Body(const std::vector<Pair>& pairs) {
        std::vector<uint8_t> out{static_cast<uint8_t>(pairs.size())};
        for (const Pair& p : pairs) {
            out.push_back(p.id);
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(p.value) >> (8 * i)));
        }
        return out;
    }
    // The handler runs inside the call, so its effects can be checked on the next line; the notice
    // lives only until this helper returns.
    void Attributes(uint32_t unit, const std::vector<Pair>& pairs) {
        auto b = Notice(unit, MSG_CHARATTRCHANGE, Body(pairs));
        CommonRoleManager::Instance()->CallBack_PlayerCharAttChange(b.get());
    }

    ClientCharacterManager* registry = nullptr;
    ClientRole* role = nullptr;
    ClientCharacter* other = nullptr;
};

TEST_F(RoleNotices, StoredAttributesLaterPairsWinAndEmptyNoticesChangeNothing) {
    Attributes(600, {});
    EXPECT_EQ(other->GetAttribute(CharAttr_MaxHP), 0.0f);

    Attributes(600, {{CharAttr_MaxHP, 300}, {CharAttr_AttackSpeed, 120}, {CharAttr_MaxHP, 450}});
    EXPECT_EQ(other->GetAttribute(CharAttr_MaxHP), 450.0f);
    EXPECT_EQ(other->GetAttribute(CharAttr_AttackSpeed), 120.0f);

    // Level and experience are shown and stored; the reserved id is dropped.
    Attributes(600, {{CharAttr_Level, 7}, {CharAttr_Exp, 900}, {CharAttr_RESERVE_3, 5}});
    EXPECT_EQ(other->GetHeroLevel(), 7);
    EXPECT_EQ(other->GetAttribute(CharAttr_Level), 7.0f);
    EXPECT_EQ(other->GetAttribute(CharAttr_Exp), 900.0f);
    EXPECT_EQ(other->GetAttribute(CharAttr_RESERVE_3), 0.0f);
}

TEST_F(RoleNotices, SpeedsArriveInHundredthsAndRecomputeTheMoveSpeed) {
    Attributes(600, {{CharAttr_BaseMoveSpeed, 400}, {CharAttr_MoveSpeed, 250}});
    EXPECT_FLOAT_EQ(other->GetAttribute(CharAttr_MoveSpeed), 2.5f);
    EXPECT_FLOAT_EQ(other->GetAttribute(CharAttr_BaseMoveSpeed), 4.0f);
    // Taken before the second notice. The formula is not pinned here, only that a new speed
    // attribute changes its result.
    const float before = other->GetFinalMoveSpeed();
    EXPECT_GT(before, 0.0f);
    Attributes(600, {{CharAttr_MoveSpeed, 500}});
    EXPECT_FLOAT_EQ(other->GetAttribute(CharAttr_MoveSpeed), 5.0f);
    EXPECT_NE(other->GetFinalMoveSpeed(), before);
}

TEST_F(RoleNotices, HitPointsReviveOnlyTheDeadMainRole) {
    struct Case {
        bool mainRole;
        int32_t hp;
        bool alive;
    } cases[] = {{true, 0, false}, {true, 1, true}, {false, 1, false}};
    for (const Case& c : cases) {
        ClientCharacter* unit = c.mainRole ? static_cast<ClientCharacter*>(role) : other;
        // Each round has to start dead, as the second one revives the main role. The value is
        // stored in all three, but 0 leaves the main role dead and 1 does not revive the other
        // hero, who needs CharAttr_Relive.
        unit->SetPlayerDead(true);
        Attributes(unit->ID(), {{CharAttr_HP, c.hp}});
        EXPECT_EQ(unit->GetAttribute(CharAttr_HP), static_cast<float>(c.hp)) << c.mainRole << c.hp;
        EXPECT_EQ(!unit->IsDead(), c.alive) << c.mainRole << c.hp;
    }
}

// Unlike hit points, this id also revives a unit that is not the main role. It acts as a command:
// the 1 that was sent does not show up as an attribute, and a living unit stays alive.
TEST_F(RoleNotices, ReliveRevivesAnyDeadUnitAndIsNeverStored) {
    Attributes(600, {{CharAttr_Relive, 1}});
    EXPECT_FALSE(other->IsDead());
    EXPECT_EQ(other->GetAttribute(CharAttr_Relive), 0.0f);
    other->SetPlayerDead(true);
    Attributes(600, {{CharAttr_Relive, 1}});
    EXPECT_FALSE(other->IsDead());
    EXPECT_EQ(other->GetAttribute(CharAttr_Relive), 0.0f);
}

TEST_F(RoleNotices, AccountValuesAndPointsGoElsewhere) {
    Attributes(500, {{CharAttr_AttributePoint, 3},
                     {CharAttr_ExploitValue, 70},
                     {CharAttr_ExploitKillPlayer, 4},
                     {CharAttr_Point, 11},
                     {CharAttr_Spirit, 5},
                     {CharAttr_SpiritMax, 9},
                     {CharAttr_Elo, 1500},
                     {CharAttr_Side, 2}});
    // The exploit callback takes the kill count and the value, and the half that a pair does not
    // carry is passed as -1: 70 gives (-1,70) and 4 gives (4,-1).
    EXPECT_EQ(Calls(), "points(3) exploit(-1,70) exploit(4,-1)");
    EXPECT_EQ(role->GetSide(), 2);
    // These ids bypass the attribute store, so GetAttribute is no way to read them; the side, for
    // one, comes from GetSide().
    for (uint8_t id : {CharAttr_AttributePoint, CharAttr_ExploitValue, CharAttr_ExploitKillPlayer,
                       CharAttr_Point, CharAttr_Spirit, CharAttr_SpiritMax, CharAttr_Elo, CharAttr_Side})
        EXPECT_EQ(role->GetAttribute(id), 0.0f) << int(id);
}

// The account values reach the role's hooks with their values, in the notice's order; the kill
// count of an exploit notice becomes the player level.
TEST_F(RoleNotices, AccountValuesReachTheRoleHooksInOrder) {
    LoginBindings::Bind(env);
    const char* hooks[] = {"OnNotifyPoint", "OnNotifySpirit", "OnNotifySpiritMax", "OnNotifyElo",
                           "UpdateSkillPoint"};
    // Each named method is replaced by a recorder that appends name=value, so the original does
    // not run and the order of the calls can be compared as one string.
    env.DoString(R"(
        account = {}
        function RecordAccount(name)
          require('patch').replace('Saroq.CharacterManager', name, function(self, v)
            account[#account + 1] = name .. '=' .. tostring(v)
          end)
        end
        function AccountCalls() return table.concat(account, ' ') end
    )");
    for (const char* h : hooks) env.DoString(std::string("RecordAccount('") + h + "')");
    CharacterManager* account = CharacterManager::Instance();
    // Starts at 0 so that the 4 set by the notice can be seen.
    account->playerLV = 0;
    Attributes(500, {{CharAttr_Elo, -20},
                     {CharAttr_Point, 11},
                     {CharAttr_AttributePoint, 3},
                     {CharAttr_SpiritMax, 9},
                     {CharAttr_Spirit, 5},
                     {CharAttr_ExploitValue, 70},
                     {CharAttr_ExploitKillPlayer, 4},
                     {CharAttr_Point, 12}});
    // A repeated id is delivered each time and not merged: CharAttr_Point gives 11 early on and 12
    // at the end. The value -20 keeps its sign.
    EXPECT_EQ(env.DoStringResult<std::string>("return AccountCalls()"),
              "OnNotifyElo=-20 OnNotifyPoint=11 UpdateSkillPoint=3 OnNotifySpiritMax=9 OnNotifySpirit=5 "
              "OnNotifyPoint=12");
    EXPECT_EQ(Calls(), "points(3) exploit(-1,70) exploit(4,-1)");
    EXPECT_EQ(account->playerLV, 4);  // the kill count; the value notice's -1 left it alone
    for (const char* h : hooks)
        env.DoString(std::string("require('patch').restore('Saroq.CharacterManager', '") + h + "')");
    // The account object is shared through Instance(), so the level would otherwise carry over
    // into later tests.
    account->playerLV = 0;
}

// The unit's attribute setter turns the mask into its decoration flags; the notice then shows or
// hides every slot from those flags.
TEST_F(RoleNotices, DecorationNoticeSetsTheSlotsFromItsMask) {
    // Mask 5 has bits 0 and 2 set, so those slots show and the other 14 are hidden.
    Attributes(600, {{CharAttr_PlayerDecorationView, 0x5}});
    EXPECT_EQ(other->GetAttribute(CharAttr_PlayerDecorationView), 5.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(other->GetDecorationShows()[i], i == 0 || i == 2) << i;
}

TEST_F(RoleNotices, UnknownUnitsAreIgnoredWithoutReadingTheBody) {
    auto b = Notice(777, MSG_CHARATTRCHANGE, Body({{CharAttr_MaxHP, 10}}));
    CommonRoleManager::Instance()->CallBack_PlayerCharAttChange(b.get());
    // The next byte is still the pair count, 1, which shows that the handler gives up on an
    // unknown unit before it reads.
    EXPECT_EQ(b->Read_Byte(), 1);  // still at the count
    EXPECT_EQ(Calls(), "");
}

TEST_F(RoleNotices, ViewRangeSetsTheSightOfAKnownUnit) {
    const float len = 24.5f;
    std::vector<uint8_t> body(4);
    std::memcpy(body.data(), &len, 4);  // little-endian, as the reader takes it
    auto b = Notice(600, 1047, body);
    CommonRoleManager::Instance()->CallBack_ViewRangeChange(b.get());
    EXPECT_FLOAT_EQ(other->GetViewLength(), len);

    auto none = Notice(777, 1047, body);
    CommonRoleManager::Instance()->CallBack_ViewRangeChange(none.get());
    EXPECT_EQ(none->Read_FloatKorX(), len);  // not read for nobody
}

}  // namespace
