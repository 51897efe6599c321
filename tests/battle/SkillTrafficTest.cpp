// The skill manager's handlers over frames as the battle server writes them: skill replies reach
// the caster's and the targets' action queues, pre-fires and their breaks reach the units' wind-up
// state, cuts take back what a skill left, and the board and decoration notices reach the units.
#include "tests/battle/SkillTrafficFixture.h"

#include "net/MsgBattleRecords.h"
#include "units/ClientRole.h"

namespace {

TEST_F(SkillTraffic, ARepliedSkillIsQueuedOnTheCasterAndItsHitsReachTheTargets) {
    struct Case {
        const char* what;
        uint32_t attacker;
        uint32_t skill;
        uint32_t actionType;
        std::vector<uint32_t> hitTargets;  // whose queues get a hit, in order
        const char* calls;
    } cases[] = {
        // The main role's skill: the reply callback, and damage numbers of its fight.
        {"role casts", kRole, 20, 2, {kPlayer, kMonster}, "hurt(500,600,20,1,30,0) reply(20)"},
        // Another unit's skill: only the main role's own damage number.
        {"player casts", kPlayer, 20, 2, {kRole, kMonster}, "hurt(600,500,20,1,30,0)"},
        // Hits that land without a caster action go straight onto the targets.
        {"hits only", kPlayer, 22, 1, {kRole, kMonster}, "hurt(600,500,22,1,30,0)"},
    };
    for (const Case& c : cases) {
        ClientCharacter* caster = registry->GetClientCharacter(c.attacker);
        ClientCharacter* first = registry->GetClientCharacter(c.hitTargets[0]);
        SkillMsg::SSkillReply r = Reply(c.skill, 1, {{c.hitTargets[0], 30, 70}, {c.hitTargets[1], 0, 55}});
        r.set_uactiontype(c.actionType);
        r.set_uattackerid(12345);  // the header id names the caster
        SendReply(c.attacker, r);
        EXPECT_EQ(Calls(), c.calls) << c.what;
        EXPECT_FLOAT_EQ(first->GetAttribute(CharAttr_HP), 70) << c.what;
        if (c.actionType != 1) {
            ASSERT_EQ(Q(caster).Count(), 1u) << c.what;
            SSkillAction* s = SkillAt(caster, 0);
            EXPECT_EQ(s->unSkillID, c.skill) << c.what;
            EXPECT_EQ(s->unTargetID, c.hitTargets[0]) << c.what;
            EXPECT_EQ(s->stSkillReply->uattackerid(), c.attacker) << c.what;
            caster->UpdateActionQueue();  // the skill action runs and queues its hits
        }
        EXPECT_EQ(Q(caster).Count(), 0u) << c.what;
        for (uint32_t id : c.hitTargets) {
            ClientCharacter* t = registry->GetClientCharacter(id);
            ASSERT_EQ(Q(t).Count(), 1u) << c.what << " " << id;
            EXPECT_EQ(HitAt(t, 0)->AttackPlayerID, c.attacker) << c.what;
            EXPECT_EQ(HitAt(t, 0)->SkillID, c.skill) << c.what;
        }
        Calls();
        ClearQueues();
    }
}

TEST_F(SkillTraffic, RepliesTheClientCannotPlayChangeNoQueue) {
    struct Case {
        const char* what;
        uint32_t attacker;
        SkillMsg::SSkillReply reply;
        const char* calls;
    } cases[] = {
        // A refused skill changes nothing, not even the hit points it names.
        {"refused", kRole,
         [] {
             auto r = Reply(20, 1, {{kPlayer, 30, 70}});
             r.set_uerrorinf(5);
             return r;
         }(),
         ""},
        // No rows for the skill: nothing is applied, but the main role's reply is still told.
        {"no level row", kRole, Reply(30, 1, {{kPlayer, 30, 70}}), "reply(30)"},
        {"no skill rows", kRole, Reply(99, 1, {{kPlayer, 0, 70}}), "reply(99)"},
        // A caster out of sight: the server's values for the targets in sight still hold.
        {"caster out of sight", 9999, Reply(20, 1, {{kPlayer, 30, 70}}), ""},
    };
    for (const Case& c : cases) {
        player->SetAttribute(CharAttr_HP, 100);
        SendReply(c.attacker, c.reply);
        EXPECT_EQ(Calls(), c.calls) << c.what;
        const bool applied = c.reply.uerrorinf() == 0 && c.reply.uskillid() == 20;
        EXPECT_FLOAT_EQ(player->GetAttribute(CharAttr_HP), applied ? 70 : 100) << c.what;
        for (ClientCharacter* u : {static_cast<ClientCharacter*>(role), player, monster})
            EXPECT_EQ(Q(u).Count(), 0u) << c.what << " " << u->ID();
        EXPECT_EQ(registry->GetClientCharacter(9999), nullptr) << c.what;
    }
}

TEST_F(SkillTraffic, ReplyTargetsOutOfSightAreSkippedAndTheRestPlays) {
    SendReply(kRole, Reply(20, 1, {{9999, 40, 10}, {kMonster, 25, 60}}));
    EXPECT_EQ(Calls(), "hurt(500,700,20,1,25,0) reply(20)");
    EXPECT_EQ(registry->GetClientCharacter(9999), nullptr);
    ASSERT_EQ(Q(role).Count(), 1u);
    role->UpdateActionQueue();
    EXPECT_EQ(Q(monster).Count(), 1u);
    EXPECT_FLOAT_EQ(monster->GetAttribute(CharAttr_HP), 60);
}

TEST_F(SkillTraffic, RepliesWithoutAUsableRecordAreIgnored) {
    // The wrapper announces more bytes than the frame holds: no record is decoded.
    std::vector<uint8_t> cut = Wrapped(Reply(20, 1, {{kPlayer, 30, 70}}), 2);
    cut.resize(cut.size() - 3);
    Wire(MSG_SKILL_REPLY, kRole, cut);
    Wire(MSG_SKILL_REPLY, kRole, {});
    Wire(MSG_SKILL_REPLY, kRole, {0x00, 0x00});  // an empty record
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Q(role).Count(), 0u);
    // The record of another message attached to the buffer.
    const MsgOperator::ProcesserHandle* h = skills->msgOperator.Find(MSG_SKILL_REPLY);
    ASSERT_NE(h, nullptr);
    ReadSteamBuff b(MakeBytes(std::vector<uint8_t>{}));
    b.SetID(kRole);
    b.protodata = std::make_shared<SkillMsg::SStatusNotice>();
    h->_handle(&b);
    EXPECT_EQ(Calls(), "");
}

TEST_F(SkillTraffic, MonsterRepliesPlayTheCommonAttackOfMonstersOnly) {
    // The server's skill id is replaced by the monster's common attack; no reply callback.
    SendReply(kMonster, Reply(77, 1, {{kPlayer, 30, 70}}), MSG_SKILL_S2C_SIMPLE_MONSTER_SKILLREPLY);
    EXPECT_EQ(Calls(), "");
    ASSERT_EQ(Q(monster).Count(), 1u);
    EXPECT_EQ(SkillAt(monster, 0)->unSkillID, 10u);
    EXPECT_EQ(SkillAt(monster, 0)->stSkillReply->uattackerid(), kMonster);
    EXPECT_FLOAT_EQ(player->GetAttribute(CharAttr_HP), 70);
    ClearQueues();

    // A tower is a monster; a player and a pet are not.
    tower->m_uCommonAttackSkillID = 20;
    for (uint32_t id : {kTower, kPlayer, kPet}) {
        player->SetAttribute(CharAttr_HP, 100);
        SendReply(id, Reply(20, 1, {{kPlayer, 30, 70}}), MSG_SKILL_S2C_SIMPLE_MONSTER_SKILLREPLY);
        const bool monsterUnit = id == kTower;
        EXPECT_FLOAT_EQ(player->GetAttribute(CharAttr_HP), monsterUnit ? 70 : 100) << id;
        EXPECT_EQ(Q(registry->GetClientCharacter(id)).Count(), monsterUnit ? 1u : 0u) << id;
    }
    ClearQueues();

    // Another record attached: the body's own wrapper holds the reply.
    const MsgOperator::ProcesserHandle* h = skills->msgOperator.Find(MSG_SKILL_S2C_SIMPLE_MONSTER_SKILLREPLY);
    ReadSteamBuff b(MakeBytes(Wrapped(Reply(20, 1, {{kRole, 5, 44}}), 2)));
    b.SetID(kMonster);
    b.protodata = std::make_shared<SkillMsg::SStatusNotice>();
    h->_handle(&b);
    EXPECT_FLOAT_EQ(role->GetAttribute(CharAttr_HP), 44);
    EXPECT_EQ(Q(monster).Count(), 1u);
    // ...and a wrapper whose payload does not decode is dropped.
    ClearQueues();
    ReadSteamBuff bad(MakeBytes(std::vector<uint8_t>{0x02, 0x00, 0x0A, 0xFF}));
    bad.SetID(kMonster);
    bad.protodata = std::make_shared<SkillMsg::SStatusNotice>();
    h->_handle(&bad);
    EXPECT_EQ(Q(monster).Count(), 0u);
}

TEST_F(SkillTraffic, APreFireWindsUpFightersWithTheAxesSwapped) {
    struct Case {
        uint32_t unit;
        uint32_t level;
        bool turns;
    } cases[] = {
        {kPlayer, 1, true},
        {kRole, 0, true},    // level 0 is level 1
        {kTower, 1, false},  // towers never turn
    };
    for (const Case& c : cases) {
        ClientCharacter* u = registry->GetClientCharacter(c.unit);
        u->SetDir(1, 0, true, false);
        SendPreFire(c.unit, 20, c.level, /*dirX*/ 3, /*dirY*/ 4, kMonster);
        EXPECT_EQ(Calls(), "prefire(" + std::to_string(c.unit) + ",700,20,1)");
        ASSERT_EQ(Q(u).Count(), 1u) << c.unit;
        EXPECT_EQ(SkillAt(u, 0)->eActionType, eSkillActionType_PreFire);
        EXPECT_EQ(SkillAt(u, 0)->unTargetID, kMonster);
        CSkillPreFireCtrl& p = *u->GetPreFire();
        EXPECT_TRUE(p.getIsAttacking()) << c.unit;
        EXPECT_EQ(p.GetCurSkillID(), 20u);
        EXPECT_EQ(p.GetCurSkillLevel(), 1u);
        // The record's Y field is the x direction.
        EXPECT_FLOAT_EQ(u->GetDir().x, c.turns ? 4.0f : 1.0f) << c.unit;
        EXPECT_FLOAT_EQ(u->GetDir().z, c.turns ? 3.0f : 0.0f) << c.unit;
        ClearQueues();
    }
}

TEST_F(SkillTraffic, PreFiresThatCannotWindUpChangeNothing) {
    player->GetPreFire()->BeginPreFire(player, 20, 2, 0);
    player->GetPreFire()->setIsAttacking(false);
    struct Case {
        const char* what;
        uint32_t unit;
        uint32_t skill;
        uint32_t level;
    } cases[] = {
        {"no skill rows", kPlayer, 99, 1},       {"no level row", kPlayer, 20, 7},
        {"no level row at all", kPlayer, 30, 1}, {"not a fighter", kPet, 20, 1},
        {"out of sight", 9999, 20, 1},
    };
    for (const Case& c : cases) {
        SendPreFire(c.unit, c.skill, c.level, 3, 4, kMonster);
        EXPECT_EQ(Calls(), "") << c.what;
        EXPECT_EQ(Q(player).Count() + Q(pet).Count(), 0u) << c.what;
        // The earlier wind-up's state stays as it was.
        EXPECT_EQ(player->GetPreFire()->GetCurSkillLevel(), 2u) << c.what;
        EXPECT_FALSE(player->GetPreFire()->getIsAttacking()) << c.what;
    }
    // A wrapper cut short decodes to nothing.
    Wire(MSG_SKILL_S2C_PREFIRE, kPlayer, {0x09, 0x08});
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Q(player).Count(), 0u);
}

TEST_F(SkillTraffic, AMonsterPreFireWindsUpItsCommonAttack) {
    monster->SetDir(1, 0, true, false);
    // Body: x direction byte, then y; the y byte becomes the x direction.
    Wire(MSG_SKILL_S2C_SIMPLE_MONSTER_PREFIRE, kMonster, Body().Put<int8_t>(2).Put<int8_t>(-5));
    EXPECT_EQ(Calls(), "prefire(700,0,10,1)");
    ASSERT_EQ(Q(monster).Count(), 1u);
    EXPECT_EQ(SkillAt(monster, 0)->eActionType, eSkillActionType_PreFire);
    EXPECT_TRUE(monster->GetPreFire()->getIsAttacking());
    EXPECT_FLOAT_EQ(monster->GetDir().x, -5);
    EXPECT_FLOAT_EQ(monster->GetDir().z, 2);
    ClearQueues();

    // Players are not monsters; a record cut short and a monster without an attack row are ignored.
    Wire(MSG_SKILL_S2C_SIMPLE_MONSTER_PREFIRE, kPlayer, Body().Put<int8_t>(2).Put<int8_t>(-5));
    Wire(MSG_SKILL_S2C_SIMPLE_MONSTER_PREFIRE, kMonster, Body().Put<int8_t>(2));
    Wire(MSG_SKILL_S2C_SIMPLE_MONSTER_PREFIRE, kTower, Body().Put<int8_t>(2).Put<int8_t>(-5));
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Q(player).Count() + Q(monster).Count() + Q(tower).Count(), 0u);
}

TEST_F(SkillTraffic, ABreakEndsTheWindUpAndDropsItsEffect) {
    SendPreFire(kPlayer, 20, 1, 0, 0, kMonster);
    const uint32_t effect = WindUpOf(*player, 20);
    ASSERT_TRUE(player->GetPreFire()->getIsAttacking());

    // Not a fighter, out of sight, cut short: the wind-up goes on.
    Wire(MSG_SKILL_S2C_PREFIRE_BREAK, kPet, Body().Put<uint16_t>(20));
    Wire(MSG_SKILL_S2C_PREFIRE_BREAK, 9999, Body().Put<uint16_t>(20));
    Wire(MSG_SKILL_S2C_PREFIRE_BREAK, kPlayer, Body().Put<uint8_t>(20));
    EXPECT_TRUE(player->GetPreFire()->getIsAttacking());
    EXPECT_NE(CEffectManager::Instance()->GetEffectBase(effect), nullptr);

    Wire(MSG_SKILL_S2C_PREFIRE_BREAK, kPlayer, Body().Put<uint16_t>(20));
    EXPECT_FALSE(player->GetPreFire()->getIsAttacking());
    EXPECT_EQ(CEffectManager::Instance()->GetEffectBase(effect), nullptr);
    EXPECT_EQ(player->GetPrefireID(), 0u);
    EXPECT_EQ(player->GetPreFire()->GetCurSkillID(), 20u);  // kept until the unit is cleared
}

TEST_F(SkillTraffic, ACutDropsTheWindUpEffectOfThatSkillOnly) {
    struct Case {
        uint16_t cutSkill;
        bool effectGone;
    } cases[] = {{20, true}, {21, false}};
    for (const Case& c : cases) {
        const uint32_t effect = WindUpOf(*player, 20);
        SendCut(kPlayer, c.cutSkill, Saroq::BattleCommonSkillManager::eCut_Attack, 0);
        EXPECT_EQ(Calls(), "cut(600)");
        EXPECT_EQ(CEffectManager::Instance()->GetEffectBase(effect) == nullptr, c.effectGone) << c.cutSkill;
        EXPECT_EQ(player->GetPrefireID(), c.effectGone ? 0u : effect) << c.cutSkill;
        CEffectManager::Instance()->ClearAllEffect();
        player->SetPrefireID(0);
    }
    // A kept id whose effect is already gone is left alone.
    player->SetPrefireID(12345);
    SendCut(kPlayer, 20, Saroq::BattleCommonSkillManager::eCut_Attack, 0);
    EXPECT_EQ(player->GetPrefireID(), 12345u);
}

TEST_F(SkillTraffic, ACutTakesTheUnitOutOfTheAttackersQueuedSkill) {
    struct Case {
        const char* what;
        uint32_t cutUnit;
        uint16_t skill;
        uint32_t attacker;
        bool removed;
    } cases[] = {
        {"the cut fighter", kMonster, 20, kPlayer, true},     {"any unit kind", kPet, 20, kPlayer, true},
        {"another skill", kMonster, 21, kPlayer, false},      {"no attacker", kMonster, 20, 0, false},
        {"attacker out of sight", kMonster, 20, 9999, false},
    };
    for (const Case& c : cases) {
        SendReply(kPlayer, Reply(20, 1, {{c.cutUnit, 10, 90}, {kRole, 10, 90}}));
        ASSERT_EQ(Q(player).Count(), 1u) << c.what;
        SendCut(c.cutUnit, c.skill, Saroq::BattleCommonSkillManager::eCut_BeAttacked, c.attacker);
        SSkillAction* s = SkillAt(player, 0);
        ASSERT_NE(s, nullptr) << c.what;
        const uint32_t gone = c.removed ? 0xFFFFFFFFu : c.cutUnit;
        EXPECT_EQ(s->unTargetID, gone) << c.what;
        EXPECT_EQ(s->stSkillReply->vtargetpeople(0).uplayerid(), gone) << c.what;
        EXPECT_EQ(s->stSkillReply->vtargetpeople(1).uplayerid(), kRole) << c.what;
        Calls();
        ClearQueues();
    }
}

TEST_F(SkillTraffic, ACutRemovesTheCutUnitsQueuedAction) {
    SendReply(kPlayer, Reply(20, 1, {{kMonster, 10, 90}}));
    ASSERT_EQ(Q(player).Count(), 1u);
    SendCut(kPlayer, 21, Saroq::BattleCommonSkillManager::eCut_Move, 0);
    EXPECT_EQ(Q(player).Count(), 1u);
    SendCut(kPlayer, 20, Saroq::BattleCommonSkillManager::eCut_Move, 0);
    EXPECT_EQ(Q(player).Count(), 0u);
    EXPECT_EQ(Calls(), "cut(600) cut(600)");
}

// One entry of the athletic board, its texts as long as they are.
sBattleInfo Entry(uint32_t id, const std::string& name, uint16_t hero, uint16_t skin, uint16_t a,
                  uint16_t b) {
    sBattleInfo e;
    e._uPlayerID = id;
    e._szName = name;
    e._szGuildName = "";
    e._HeroID = hero;
    e._SkinID = skin;
    e._uSummonSkillID = {a, b};
    return e;
}

TEST_F(SkillTraffic, TheBoardNamesUnitsSetsHeroesAndTheMainRolesSummonerSkills) {
    Saroq::DataConfigManager::Instance()->AddConfigs("dicHero_HeroData",
                                                     R"([{"nHeroId": 110}, {"nHeroId": 120}])");
    monster->SetName("m");
    auto board = std::make_unique<MsgS2CNotifyAthBattleInfo>();
    for (auto& row : board->m_info)
        for (sBattleInfo& e : row) e = Entry(0, "", 0, 0, 0, 0);
    board->m_info[0][0] = Entry(kRole, "Alpha", 110, 0, 31, 32);
    board->m_info[0][3] = Entry(kPlayer, "Beta", 120, 0, 41, 42);
    board->m_info[5][7] = Entry(kMonster, "Gamma", 110, 0, 51, 52);
    board->m_info[2][2] = Entry(0, "Nobody", 110, 0, 1, 2);
    board->m_info[7][7] = Entry(9999, "Away", 110, 0, 1, 2);
    board->m_info[1][1] = Entry(kTower, "Delta", 120, 0, 1, 2);  // not a player: named only
    board->m_info[4][4] = Entry(0, "", 0, 0, 0, 0);
    board->m_info[4][4]._szGuildName = "A much longer guild name";
    WriteSteamBuff w;
    w.OnInit();
    board->WriteToByteStreamBuff(w);
    BytesPtr bytes = w.ToArray();
    std::vector<uint8_t> body(bytes->begin(), bytes->end());

    // Cut short by one byte: nothing is applied.
    Wire(MSG_S2C_NOTIFY_ATHBATTLEINFO, 0, std::vector<uint8_t>(body.begin(), body.end() - 1));
    EXPECT_EQ(monster->GetName(), "m");

    Wire(MSG_S2C_NOTIFY_ATHBATTLEINFO, 0, body);
    EXPECT_EQ(role->GetName(), "Alpha");
    EXPECT_EQ(player->GetName(), "Beta");
    EXPECT_EQ(monster->GetName(), "Gamma");
    EXPECT_EQ(tower->GetName(), "Delta");
    EXPECT_EQ(role->GetProfession(), 110u);
    EXPECT_EQ(player->GetProfession(), 120u);
    EXPECT_NE(tower->GetProfession(), 120u);
    EXPECT_EQ(role->GetSkills()[6], 31);
    EXPECT_EQ(role->GetSkills()[7], 32);
    EXPECT_EQ(registry->GetClientCharacter(9999), nullptr);
    EXPECT_EQ(registry->GetClientCharacter(0), nullptr);
}

TEST_F(SkillTraffic, ADecorationNoticeShowsOrHidesThatPartOfTheNamedUnit) {
    auto decoration = [&](uint32_t unit, uint8_t index, bool show) {
        // The header id is not the unit: the body names it.
        Wire(MSG_S2C_CHANGEDECORATION_VIEW, kRole,
             Body().Put<uint32_t>(unit).Put<uint8_t>(index).Put<uint8_t>(show ? 1 : 0));
    };
    decoration(kPlayer, 3, true);
    EXPECT_TRUE(player->GetDecorationShows()[3]);
    EXPECT_FALSE(role->GetDecorationShows()[3]);
    decoration(kPlayer, 3, false);
    EXPECT_FALSE(player->GetDecorationShows()[3]);
    decoration(kPlayer, 200, true);  // no such part
    decoration(9999, 3, true);
    Wire(MSG_S2C_CHANGEDECORATION_VIEW, 0, Body().Put<uint32_t>(kPlayer).Put<uint8_t>(3));  // cut short
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(player->GetDecorationShows()[i]) << i;
    EXPECT_EQ(registry->GetClientCharacter(9999), nullptr);
}

TEST_F(SkillTraffic, ScriptsApplyAReplysValuesWithoutQueuingActions) {
    auto reply = std::make_shared<SkillMsg::SSkillReply>(
        Reply(20, 3, {{kPlayer, 30, 70}, {kMonster, 9, 0}, {9999, 4, 4}, {kRole, 8, 20, 0x80}}));
    reply->set_uattackerid(kRole);
    reply->mutable_vtargetpeople(1)->set_ncurmp(12);
    reply->set_nattackercurhp(66);
    env.DoString("function Apply(r) Saroq.BattleCommonSkillManager.Instance():SerializerSkillMsg(r) end",
                 "apply.lua");
    role->SetAttribute(CharAttr_HP, 100);
    monster->SetAttribute(CharAttr_HP, 100);
    env.GetGlobalFunction("Apply").Call(reply);
    // The main role attacks: every non-zero hurt is told, typed as the scripts read them; an entry
    // marked as a flip of the sender is skipped.
    EXPECT_EQ(Calls(), "hurt(500,600,20,3,30,0) hurt(500,700,20,3,9,0) hurt(500,9999,20,3,4,0)");
    EXPECT_FLOAT_EQ(player->GetAttribute(CharAttr_HP), 70);
    EXPECT_FLOAT_EQ(monster->GetAttribute(CharAttr_HP), 100);  // 0 leaves the value
    EXPECT_FLOAT_EQ(monster->GetAttribute(CharAttr_MP), 12);
    EXPECT_FLOAT_EQ(role->GetAttribute(CharAttr_HP), 66);
    for (ClientCharacter* u : {static_cast<ClientCharacter*>(role), player, monster})
        EXPECT_EQ(Q(u).Count(), 0u) << u->ID();
    // Another unit's fight: only damage to the main role is told.
    reply->set_uattackerid(kPlayer);
    reply->mutable_vtargetpeople(3)->set_ueffectflag(0);
    env.GetGlobalFunction("Apply").Call(reply);
    EXPECT_EQ(Calls(), "hurt(600,500,20,3,8,0)");
}

TEST_F(SkillTraffic, AReplyOverTheBattleLinkReachesTheQueues) {
    ConnectBattle();
    ASSERT_TRUE(server->Latest()->Send(
        {kRole, static_cast<uint16_t>(MSG_SKILL_REPLY), 0, Wrapped(Reply(20, 1, {{kMonster, 12, 88}}), 2)}));
    ASSERT_TRUE(nettest::PumpUntil([&] { return Q(role).Count() == 1u; }));
    EXPECT_EQ(Calls(), "hurt(500,700,20,1,12,0) reply(20)");
    EXPECT_FLOAT_EQ(monster->GetAttribute(CharAttr_HP), 88);
    EXPECT_TRUE(GameSocketManager::Instance()->GetSocket(1)->IsConnceted());
}

}  // namespace
