// Instance placement, flights and links through the per-frame step: turns, falls, line, parabola
// and homing flights, and links that hide when a unit is missing.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/MoveManager.h"
#include "engine/MathUtil.h"
#include "tests/effects/LiveEffectFixture.h"

namespace {

constexpr float kPi = 3.14159265f;

class EffectPlacementTest : public LiveEffectFixture {
protected:
    void SetUp() override {
        LiveEffectFixture::SetUp();
        // A link model: its "B1" and "B2" bones lie 2 apart along its length.
        Model("fx/link.prefab", R"({"name": "B1"}, {"name": "B2", "position": [0, 0, 2]})");
        List("");
        Start();
        Tick();
    }
    void At(uint32_t ms) {
        Clock(ms);
        Tick();
    }
    static float Yaw(EffectInstance* i) { return i->transform()->localEulerAngles().y; }
    // One instance from `instance` keys under a main section with `main` keys, started at 1000.
    EffectInstance* One(const std::string& instance, const std::string& main = "", float speed = 0) {
        SkillModelEffect* e =
            Make("[main]\nMode=waitparent\nModel=m.prefab\nNum=1\n" + main + "[Instance]\n" + instance);
        e->SetFlySpeed(speed);
        e->TryStart(false);
        return e->instanceObjs[0];
    }
};

TEST_F(EffectPlacementTest, TurnsFollowTheGamesAngleConventionAndTheFixedDirection) {
    EffectInstance* i = One("mode=loop\nloop=forever\n");
    i->SetRotation(kPi / 2);
    EXPECT_NEAR(std::fmod(Yaw(i) + 360, 360), 0, 1e-3f);
    i->SetRotation(0);
    EXPECT_NEAR(Yaw(i), 90, 1e-3f);
    struct Case {
        bool rotated;
        float yaw;
    } cases[] = {{true, 30}, {false, 210}};
    for (const Case& c : cases) {
        mgr().SetRotateCamView(c.rotated);
        EffectInstance* f = One("mode=loop\nloop=forever\n", "FixDir=1\nFixDirAngle=30\n");
        EXPECT_NEAR(std::fmod(Yaw(f) + 360, 360), c.yaw, 1e-2f) << c.rotated;
    }
    mgr().SetRotateCamView(false);
}

TEST_F(EffectPlacementTest, AFallLandsOverItsActionTime) {
    EffectInstance* i = One("mode=loop\nloop=forever\naction=fall\nactiontime=500\n");
    i->m_BornPosition = {1, 3, 1};
    i->fGroundZ = 0;
    At(1250);
    EXPECT_NEAR(i->GetPos().y, 1.5f, 1e-4f);
    At(1500);
    EXPECT_NEAR(i->GetPos().y, 0, 1e-4f);
    At(1800);
    EXPECT_NEAR(i->GetPos().y, 0, 1e-4f);
}

TEST_F(EffectPlacementTest, ALineFlightCoversGroundAtTheFlySpeedAndRisesInProportion) {
    ClientCharacter* src = Unit(1, 0, 0);
    ClientCharacter* dst = Unit(2, 3, 4);  // 5 units away on the ground
    dst->SetCenterPosition(0, 1, 0);       // its body 1 unit up
    SkillModelEffect* e = Make(
        "[main]\nMode=waitparent\nModel=m.prefab\nNum=1\n[Instance]\nmode=loop\nloop=forever\n"
        "action=trace\nbind=body\ntargetbind=body\n");
    e->SetFlySpeed(0.01f);
    e->m_dwStartTime = Now();
    mgr().CastModelEffect(src, e, dst);
    e->TryStart(false);
    EffectInstance* i = e->instanceObjs[0];
    At(1100);  // first step: born and target points taken
    At(1250);
    const Vector3 p = i->GetPos();
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 2.5f, 1e-3f);
    EXPECT_NEAR(p.y, 0.5f, 1e-3f);
    At(1499);
    EXPECT_FALSE(i->HasProperty(eInstanceProperty_Arrived));
    At(1500);
    EXPECT_TRUE(i->HasProperty(eInstanceProperty_Arrived));
    EXPECT_NEAR(i->GetPos().x, 3, 1e-4f);
    EXPECT_NEAR(i->GetPos().y, 1, 1e-4f);
}

TEST_F(EffectPlacementTest, AParabolaPeaksHalfwayAndNeverSinksBelowTheTarget) {
    EffectInstance* i =
        One("mode=loop\nloop=forever\naction=trace\ntracktype=para\ngravityscale=1\n", "", 0.01f);
    i->m_TargetPosition = {10, 0, 0};
    At(1000);  // first step at the born point
    float peak = 0;
    for (uint32_t t = 1020; t <= 1980; t += 20) {
        At(t);
        peak = std::max(peak, i->GetPos().y);
        EXPECT_GE(i->GetPos().y, 0);
        if (t == 1500) EXPECT_NEAR(i->GetPos().y, 1.225f, 1e-3f);
    }
    EXPECT_NEAR(peak, 1.225f, 1e-3f);
}

TEST_F(EffectPlacementTest, AHomingCurveStraightensOverFiveUpdates) {
    EffectInstance* i =
        One("mode=loop\nloop=forever\naction=trace\ntracktype=gravity\nangle=1.5707964\n", "", 0.0001f);
    i->m_TargetPosition = {4, 0, 0};
    for (int k = 1; k <= 5; ++k) {
        At(1000 + 20 * (k - 1));  // every update bends it, the first one included
        EXPECT_NEAR(i->fAngle, std::max(0.0f, kPi / 2 - k * kPi / 10), 1e-4f) << k;
    }
}

TEST_F(EffectPlacementTest, LinksHideWhenAUnitOrTheirBonesAreMissing) {
    ClientCharacter* src = Unit(1, 0, 0);
    ClientCharacter* dst = Unit(2, 0, 6);
    for (const char* link : {"pos2", "dir"}) {
        SCOPED_TRACE(link);
        SkillModelEffect* e =
            Make(std::string("[main]\nMode=waitparent\nModel=m.prefab\nNum=1\n[Instance]\nmode=loop\n"
                             "loop=forever\nbind=body\nlink=") +
                 link + "\n");
        e->m_dwStartTime = Now();
        mgr().CastModelEffect(src, e, dst);
        e->TryStart(false);
        EffectInstance* i = e->instanceObjs[0];
        At(Now() + 20);
        // No model, so no "B1" and "B2" bones: hidden.
        EXPECT_TRUE(i->HasProperty(eInstanceProperty_ParentHide));
    }
}

TEST_F(EffectPlacementTest, AFollowerDiesWhenItsUnitLeavesTheRegistry) {
    ClientCharacter* src = Unit(1, 2, 3);
    SkillModelEffect* e = Make(
        "[main]\nMode=waitalldead\nModel=m.prefab\nNum=1\n[Instance]\nmode=loop\nloop=forever\n"
        "bind=head\naction=follow\n");
    e->m_dwStartTime = Now();
    mgr().CastModelEffect(src, e, nullptr);
    e->TryStart(false);
    const uint32_t id = e->ID();
    EffectInstance* i = e->instanceObjs[0];
    At(1020);
    EXPECT_NEAR(i->GetPos().y, 2.6f, 1e-4f);  // 1.3 model heights
    EXPECT_NEAR(i->GetPos().x, 2, 1e-4f);
    ClientCharacterManager::Instance()->RemoveClientCharacter(1);
    At(1040);  // the instance dies, and the effect waiting for it ends in the same update
    EXPECT_FALSE(Alive(id));
}

}  // namespace

namespace {

class LinkAndFollowTest : public EffectPlacementTest {
protected:
    // A cast effect of one instance with `instance` keys from `src` to `dst`, started now.
    EffectInstance* Cast(const std::string& instance, ClientCharacter* src, ClientCharacter* dst,
                         float speed = 0, const std::string& main = "") {
        SkillModelEffect* e = Make("[main]\nMode=waitparent\nModel=m.prefab\nNum=1\n" + main +
                                   "[Instance]\nmode=loop\nloop=forever\n" + instance);
        e->SetFlySpeed(speed);
        e->m_dwStartTime = Now();
        mgr().CastModelEffect(src, e, dst);
        e->TryStart(false);
        return e->instanceObjs[0];
    }
    static void Near(const Vector3& got, const Vector3& want) {
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    }
    static Vector3 Bind(ClientCharacter* u, EffectInstance* i, bool target = false) {
        return u->GetBindPosition(target ? i->data->nTargetBindWhere : i->data->nBindWhere, "", false);
    }
};

// A pos3 link stands on its source's attach point and stretches its bones toward the target; with
// a fly speed its far end travels out from the source. Unlike pos2 it stays shown when the target
// unit is gone, pointing at the last target point.
TEST_F(LinkAndFollowTest, APos3LinkStretchesFromItsSourceAndOutlivesItsTarget) {
    ClientCharacter* src = Unit(1, 0, 0);
    ClientCharacter* dst = Unit(2, 0, 6);
    EffectInstance* link = Cast("bind=body\ntargetbind=body\nlink=pos3\n", src, dst, 0.01f);
    link->InitModel("fx/link.prefab");
    ASSERT_TRUE(TicksUntil([&] { return link->modelObj != nullptr; }, 1));
    const uint32_t born = link->dwBornTime;
    At(born + 200);  // reach 2 of 6
    const Vector3 start = Bind(src, link);
    Near(link->GetPos(), start);
    EXPECT_NEAR(link->transform()->localScale().z, 1.0f, 1e-3f);  // 2 over bones 2 apart
    EXPECT_NEAR(link->transform()->forward().z, 1.0f, 1e-3f);
    EXPECT_FALSE(link->HasProperty(eInstanceProperty_Arrived));
    EXPECT_FALSE(link->HasProperty(eInstanceProperty_ParentHide));
    At(born + 1000);  // past the target: the whole length, arrived
    const float length = (Bind(dst, link, true) - start).magnitude();
    EXPECT_NEAR(link->transform()->localScale().z, length / 2, 1e-3f);
    EXPECT_TRUE(link->HasProperty(eInstanceProperty_Arrived));

    // The target unit leaves, its point stays: pos3 keeps showing, pos2 hides.
    struct Case {
        const char* link;
        bool hidden;
    } cases[] = {{"pos3", false}, {"pos2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EffectInstance* i =
            Cast(std::string("bind=body\ntargetbind=body\nlink=") + c.link + "\n", src, nullptr);
        i->InitModel("fx/link.prefab");
        ASSERT_TRUE(TicksUntil([&] { return i->modelObj != nullptr; }, 1));
        i->_effect->ChangeTargetPositionTIsPoint({4, 0, 0});
        At(Now() + 20);
        EXPECT_EQ(i->HasProperty(eInstanceProperty_ParentHide), c.hidden);
        EXPECT_NEAR(i->transform()->localScale().z, (Vector3(4, 0, 0) - Bind(src, i)).magnitude() / 2, 1e-3f);
    }
}

// A follow-spray sits on its unit's ground position (not an attach point) and, when the record
// says so, turns with the unit; a follow-assault follows its attach point only while the unit dashes.
TEST_F(LinkAndFollowTest, FollowSprayAndFollowAssaultFollowTheirUnitAsTheyShould) {
    ClientCharacter* src = Unit(1, 2, 3);
    Transform* root = src->GetGameObject()->transform();
    const Quaternion turned = Quaternion::euler(0, 40, 0);
    struct Case {
        const char* keys;
        bool turns;
    } cases[] = {{"action=followspray\nbind=head\nrotatetogether=1\n", true},
                 {"action=followspray\nbind=head\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        root->setRotation(Quaternion::identity());
        EffectInstance* i = Cast(c.keys, src, nullptr);  // starts turned to the unit's facing
        root->setRotation(turned);                       // then the unit turns
        src->SetPosition(5.0f, 0.0f, 7.0f);
        At(Now() + 20);
        Near(i->GetPos(), {5, 0, 7});
        EXPECT_EQ(i->transform()->rotation() == turned, c.turns);
        src->SetPosition(2.0f, 0.0f, 3.0f);
    }
    // A fixed direction keeps its own turn even when asked to turn with the unit.
    EffectInstance* fixed =
        Cast("action=followspray\nrotatetogether=1\n", src, nullptr, 0, "FixDir=1\nFixDirAngle=30\n");
    At(Now() + 20);
    EXPECT_FALSE(fixed->transform()->rotation() == turned);

    EffectInstance* dash = Cast("action=followassault\nbind=head\n", src, nullptr);
    At(Now() + 20);
    const Vector3 before = dash->GetPos();
    src->SetPosition(8.0f, 0.0f, 8.0f);
    At(Now() + 20);
    Near(dash->GetPos(), before);  // not dashing: it stays
    src->GetMoveMgr()->SetMoveType(Saroq::eMoveType_Assault);
    At(Now() + 20);
    Near(dash->GetPos(), Bind(src, dash));
    EXPECT_NEAR(dash->GetPos().x, 8, 1e-3f);
    src->GetMoveMgr()->SetMoveType(Saroq::eMoveType_Stop);
}

}  // namespace
