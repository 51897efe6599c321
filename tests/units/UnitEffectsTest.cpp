// Effects units make through the real effect manager: a soldier's birth, a bullet's explosion and
// the main role's skill-range indicators.
#include <gtest/gtest.h>

#include "core/DataConfigManager.h"
#include "effects/EffectInstance.h"
#include "net/CSnapShotRecords.h"
#include "tests/effects/LiveEffectFixture.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/ClientRole.h"

namespace {

// Runs unit code against a live effect manager and checks which effects appear, where, and under
// which name. Set-up registers the effect configs and starts the manager, then binds the script
// callbacks, one of which is replaced so that it logs its arguments and can swap a bullet's
// explosion. Births and explosions are judged by the manager's effect count and its newest effect,
// indicators by the role's own lookup. The main role is on side 1, which decides whether a
// bullet's effect counts as friendly.
class UnitEffects : public LiveEffectFixture {
protected:
    void SetUp() override {
        LiveEffectFixture::SetUp();
        Model("fx/ball.prefab");
        // One body serves all five configs, so the tests tell the effects apart by file name
        // alone. Each config must also be named in the list below, and both are in place before
        // Start.
        const std::string life =
            "[main]\nMode=life\nModel=fx/ball.prefab\nLife=5000\nNum=1\n[Instance]\nlife=5000\n";
        Config("tx_common_buff_xiaobinchushen_01.txt", life);
        Config("boom.txt", life);
        Config("boom_red.txt", life);
        Config("common/vorn_zhishiquan/circle.txt", life);
        Config("common/ring.txt", life);
        List(
            "tx_common_buff_xiaobinchushen_01.txt\nboom.txt\nboom_red.txt\ncommon/vorn_zhishiquan/"
            "circle.txt\n"
            "common/ring.txt\n");
        Start();
        Tick();
        BindCallbacks();
        // A skin changes the explosion of bullet 3901 into a red one.
        scripts->DoString(R"(
            function HeroSkinManager_ChangeBulletDeadAction(path, bullet, master)
                calls[#calls + 1] = table.concat({'17', path, bullet, master}, ',')
                if bullet == 3901 then return 'boom_red.ini' end
                return path
            end
        )");
        // Init runs after the script has defined the function, so that bullet explosions reach
        // this version of it.
        CSharpCallLuaUtil::Init(*scripts);
        registry = ClientCharacterManager::Instance();
        role = registry->GetMainRole();
        role->SetPlayerSide(1);
    }
    void TearDown() override {
        // The circles go first, while both the role that keys them and the manager that owns the
        // effects still exist. The config cache is a singleton's, so it is cleared to keep bullet
        // rows out of later tests.
        role->DeleteAllSkillCircle();
        registry->ClearMainRole();
        Saroq::DataConfigManager::Instance()->ClearCache();
        LiveEffectFixture::TearDown();
    }
    // The last effect made, or none.
    EffectBase* Last() { return mgr().EffectCount() ? mgr().m_lstEffectBase.back() : nullptr; }

    ClientCharacterManager* registry = nullptr;
    ClientRole* role = nullptr;
};

TEST_F(UnitEffects, ASoldierBornNowRisesOutOfItsBirthEffect) {
    // The effect needs monster type 6, the born flag and an ID other than 25560. The first row
    // meets all three, and each later row breaks exactly one.
    struct Case {
        uint8_t monsterType;
        bool born;
        uint32_t monster;
        bool effect;
    } cases[] = {
        {6, true, 3001, true}, {6, false, 3001, false}, {6, true, 25560, false}, {7, true, 3001, false}};
    uint32_t id = 100;
    for (const Case& c : cases) {
        CSnapShotBaseData base;
        base.m_uType = 0x10;
        // Snapshot positions are in hundredths: 450 and 720 become x 4.5 and z 7.2, with the
        // height at 0.
        base.m_uPosX = 450;
        base.m_uPosY = 720;
        base.m_bOnBorn = c.born;
        CSnapShotMonsterData monster;
        monster.m_unMonsterID = c.monster;
        monster.m_uMonsterType = c.monsterType;
        monster.m_unHP = monster.m_unHPMax = 100;
        // Counted anew for each row, since effects of earlier rows may still be alive.
        const size_t before = mgr().EffectCount();
        ASSERT_NE(registry->GetOrCreateClientMonster(++id, base, monster, {}), nullptr);
        ASSERT_EQ(mgr().EffectCount(), before + (c.effect ? 1 : 0)) << id;
        if (!c.effect) continue;
        EffectBase* e = Last();
        EXPECT_EQ(e->_filename, "tx_common_buff_xiaobinchushen_01.txt");
        // Source ID 0 means the effect is not tied to the soldier, unlike an explosion, which
        // carries its bullet's ID.
        EXPECT_EQ(e->GetSrcID(), 0u);
        ASSERT_NE(e->Instance(0), nullptr);
        const Vector3 at = e->Instance(0)->GetPos();
        EXPECT_FLOAT_EQ(at.x, 4.5f);
        EXPECT_FLOAT_EQ(at.y, 0);
        EXPECT_FLOAT_EQ(at.z, 7.2f);
    }
}

TEST_F(UnitEffects, AnExplodingBulletLeavesItsEffectAndDies) {
    Saroq::DataConfigManager::Instance()->AddConfigs("dicBullet_BulletData", R"([
        {"nBulletID": 3900, "strDeadAction": "boom.ini", "nDeadTimes": 200},
        {"nBulletID": 3901, "strDeadAction": "boom.ini"},
        {"nBulletID": 3902, "strDeadAction": "NULL"}])");
    // Makes a bullet ready to explode. The profession field carries the bullet ID that selects the
    // config row, and 77 is the master handed to the script. The typed property is activated
    // before it is filled, and turning is enabled before the direction is set.
    auto bullet = [&](uint32_t id, uint32_t bulletID, uint16_t side) {
        auto* b = static_cast<ClientBullet*>(registry->GetOrCreateClientCharacter(id, 0x08));
        b->ActivateTypedProperty();
        b->SetPlayerProfession(bulletID);
        b->SetPlayerTypedProperty(77, 0);
        b->SetPlayerSide(side);
        b->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
        b->SetPosition(3.0f, 0.5f, 4.0f);
        b->SetDir(1, 0, true);
        return b;
    };
    ClientBullet* own = bullet(201, 3900, 1);
    // The row's "boom.ini" passes through the script, which returns it unchanged for 3900, and the
    // effect is then made from "boom.txt".
    own->onMsgS2cBulletExplodeNotify();
    EXPECT_EQ(TakeCalls(), "17,boom.ini,3900,77");
    EffectBase* e = Last();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->_filename, "boom.txt");
    EXPECT_EQ(e->GetSrcID(), 201u);
    EXPECT_TRUE(e->m_bMySide);
    EXPECT_TRUE(own->IsDead());
    EXPECT_TRUE(static_cast<sBulletProperty*>(own->GetTypedProperty())->bExploded);

    ClientBullet* enemy = bullet(202, 3901, 2);
    enemy->onMsgS2cBulletExplodeNotify();
    // The script still receives the row's own "boom.ini"; only its answer, "boom_red.ini", picks
    // the effect.
    EXPECT_EQ(TakeCalls(), "17,boom.ini,3901,77");
    e = Last();
    EXPECT_EQ(e->_filename, "boom_red.txt");  // the skin's own
    EXPECT_FALSE(e->m_bMySide);
    // The first instance takes the bullet's way (+x here).
    EXPECT_NEAR(e->Instance(0)->transform()->localEulerAngles().y, 90, 1e-3);

    const size_t count = mgr().EffectCount();
    // Two ways to have no explosion: an action of "NULL", and an ID with no row. Both bullets must
    // still die, and the empty call log shows that the script is not even asked.
    ClientBullet* quiet = bullet(203, 3902, 2);
    ClientBullet* rowless = bullet(204, 3999, 2);
    for (ClientBullet* b : {quiet, rowless}) {
        b->onMsgS2cBulletExplodeNotify();
        EXPECT_TRUE(b->IsDead());
    }
    EXPECT_EQ(mgr().EffectCount(), count);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(UnitEffects, IndicatorsAreKeyedByNameUnderOneUprightParent) {
    // A bare name is looked up in the indicator folder, while "common/ring" further down already
    // has a path and is used as it stands.
    EffectBase* a = role->CreateSkillCircleIndicator("circle", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->_filename, "common/vorn_zhishiquan/circle.txt");
    SceneObject* parent = role->GetSkillCircleIndicatorParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->transform()->parent(), role->GetGameObject()->transform());
    EXPECT_FALSE(parent->activeSelf());
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    EXPECT_EQ(a->name(), "common/vorn_zhishiquan/circle");
    // Slots may be empty, so only the instances present are checked.
    for (int i = 0; i < EffectBase::kSlots; ++i)
        if (EffectInstance* inst = a->Instance(i)) {
            EXPECT_FALSE(inst->enabled());
            EXPECT_TRUE(inst->isLocal);
        }
    // Passing false asks for a new circle even when the name is taken, so the key gets the first
    // free suffix, "_1" and then "_2". Passing true returns the live circle of the plain name.
    EffectBase* b = role->CreateSkillCircleIndicator("circle", false);
    EffectBase* c = role->CreateSkillCircleIndicator("circle", false);
    EXPECT_EQ(b->name(), "common/vorn_zhishiquan/circle_1");
    EXPECT_EQ(c->name(), "common/vorn_zhishiquan/circle_2");
    EXPECT_EQ(role->CreateSkillCircleIndicator("circle", true), a);  // the live one of that name
    EffectBase* ring = role->CreateSkillCircleIndicator("common/ring", true);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->_filename, "common/ring.txt");
    EXPECT_EQ(role->CreateSkillCircleIndicator("missing", false), nullptr);

    // A circle deleted elsewhere is made again and its loss logged.
    const uint32_t aid = a->ID();
    // This deletion bypasses the role, whose entry for the name is now stale. The ID was copied
    // beforehand, and comparing IDs rather than pointers proves that a new effect was made.
    mgr().DeleteEffect(aid);
    EffectBase* again = role->CreateSkillCircleIndicator("circle", true);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->ID(), aid);
    EXPECT_EQ(again->name(), "common/vorn_zhishiquan/circle");

    const uint32_t bid = b->ID();
    // Both sides must let go: the effect dies in the manager and its key leaves the role's lookup.
    role->DeleteCircle(b);
    EXPECT_FALSE(Alive(bid));
    EXPECT_EQ(role->GetSkillCircle("common/vorn_zhishiquan/circle_1"), nullptr);
    // IDs are saved first because the effect pointers must not be read once the circles are
    // deleted.
    const uint32_t cid = c->ID(), rid = ring->ID(), gid = again->ID();
    role->DeleteAllSkillCircle();
    for (uint32_t id : {cid, rid, gid}) EXPECT_FALSE(Alive(id)) << id;
    EXPECT_EQ(role->GetSkillCircleIndicatorParent(), nullptr);
    EXPECT_TRUE(role->effectDic.empty());
}

}  // namespace
