// The model switches as a model template carries them, read by their template types, found by the
// model component of a copy of an imported hero and driven through it: parts shown by animation,
// by the unit's statuses and by the game quality, bone groups shown by name, and the timed break
// of an animation.
#include <string>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "engine/TemplateCodec.h"
#include "lua/LuaEnv.h"
#include "model_runtime/AnimateBreak.h"
#include "model_runtime/CustomDBGroupName.h"
#include "model_runtime/DynamicBonesStatusInfo.h"
#include "model_runtime/ModelQualityConfig.h"
#include "model_runtime/ModelSwitchComponentTypes.h"
#include "model_runtime/ShowOrHideTool.h"
#include "tests/engine/TemplateProps.h"
#include "tests/model_runtime/ModelFixture.h"
#include "tools/lib-bundlepack/BundleWriter.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"
#include "units/StatusActionBindings.h"

namespace {

using namespace TemplateProps;

TemplateProperty List(std::string name, std::vector<std::string> items,
                      TemplatePropertyType type = TemplatePropertyType::StringList) {
    TemplateProperty p = Prop(std::move(name), type);
    p.strings = std::move(items);
    return p;
}
TemplateProperty Refs(std::string name, std::vector<int32_t> refs) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::ObjectRefList);
    p.refs = std::move(refs);
    return p;
}

class ModelSwitchesTest : public ModelRuntimeTest {
protected:
    void SetUp() override {
        ModelRuntimeTest::SetUp();
        ClassObjPoolBase::Dispose();
        ModelSwitchComponentTypes::Register();
        Saroq::DataConfigManager::Instance()->AddConfigs(
            "dicStatusListData", R"([{"nStatusID": 100, "nLevel": 1}, {"nStatusID": 200, "nLevel": 1}])");
        StatusActionBindings::Bind(env);
        env.DoString(
            "StatusManager_AddStatus = function() return 0 end "
            "StatusManager_RemoveStatus = function() end "
            "StatusManager_RefreshBuffState = function() end",
            "status.lua");
        CSharpCallLuaUtil::Init(env);
        TimeManager::Instance()->m_uAccTime = 1000;
        previousQuality = ClientCharacterManager::Instance()->GetGameQuality();
        Import(Hero());
        AddParts(tpl);
    }
    void TearDown() override {
        ClientCharacterManager::Instance()->SetGameQuality(previousQuality);
        if (unit) unit->Release();
        SPlayerStatusDataOfClient::ClearAllData();
        CSharpCallLuaUtil::ClearFuncation();
        Saroq::DataConfigManager::Instance()->ClearCache();
        TimeManager::Instance()->m_uAccTime = 0;
        ModelRuntimeTest::TearDown();
    }

    // The parts, in template order (indices 0 to 10), under the model's root.
    void AddParts(SceneObject* root) {
        auto node = [](const char* name, std::string type, std::vector<TemplateProperty> props) {
            TemplateNode n;
            n.name = name;
            if (!type.empty()) n.components.push_back({std::move(type), std::move(props)});
            return n;
        };
        TemplateNode parts = node("parts", "", {});
        parts.children = {
            node("cape", "ShowOrHideTool",
                 {Flag("defaultShow", true), Flag("isShow", false), List("animationList", {"run"})}),
            node("sword", "ShowOrHideTool",
                 {Flag("defaultShow", false), Flag("isShow", true), List("animationList", {"attack"})}),
            node("wing", "ShowOrHideTool", {Flag("defaultShow", true)}),
            node("hair", "DynamicBonesStatusInfo",
                 {List("statuIDs", {"100", "x"}), Flag("showStatus", true)}),
            node("tailA", "CustomDBGroupName", {Str("strboneName", "tail")}),
            node("tailB", "CustomDBGroupName", {Str("strboneName", "tail")}),
            node("nameless", "CustomDBGroupName", {Str("strboneName", "")}),
            node("lod", "ModelQualityConfig",
                 {Refs("middleQualityObjs", {9}), Refs("highQualityObjs", {10})}),
            node("mid", "", {}),
            node("high", "", {}),
        };
        std::vector<SceneObject*> out;
        std::string why;
        ASSERT_TRUE(
            TemplateCodec::decode(AssetEncode::Template({parts}), root->transform(), nullptr, out, &why))
            << why;
    }

    static SceneObject* Part(CVornManager* m, const std::string& name) {
        Transform* t = CVornManager::DeepFindChild(m->transform(), name);
        EXPECT_NE(t, nullptr) << name;
        return t ? t->sceneObject() : nullptr;
    }
    static bool Shown(CVornManager* m, const std::string& name) { return Part(m, name)->activeSelf(); }
    bool PlayUntil(CVornManager* m, const std::string& anim) {
        for (int i = 0; i < 100 && m->GetCurAnim() != anim; ++i) Frame();
        return m->GetCurAnim() == anim;
    }
    SPlayerStatusDataOfClient* Status(int32_t id) {
        auto* r = SPlayerStatusDataOfClient::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = 1;
        r->uiTagetPlayerID = 42;
        r->dwStartTime = 1000;
        r->uiOverlap = 1;
        return r;
    }

    LuaEnv env;
    ClientCharacter* unit = nullptr;
    int32_t previousQuality = 0;
};

TEST_F(ModelSwitchesTest, PartsShowAndHideWithTheCurrentAnimation) {
    CVornManager* m = Spawn();
    ASSERT_EQ(m->showOrHideComs.size(), 3u);
    // Set-up showed each part by its default; the default action (not in any list) then applied.
    EXPECT_TRUE(Shown(m, "cape"));    // not in its list, hidden in it: shown
    EXPECT_FALSE(Shown(m, "sword"));  // not in its list, shown in it: hidden
    EXPECT_TRUE(Shown(m, "wing"));    // no list: only its default
    auto* cape = Part(m, "cape")->get<ShowOrHideTool>();
    EXPECT_EQ(cape->nowAnimation, m->GetCurAnim());

    m->SetAnimImmediate("run", 0, 1, eNormalPlay, 1, nullptr);
    ASSERT_TRUE(PlayUntil(m, "run"));
    EXPECT_FALSE(Shown(m, "cape"));
    EXPECT_FALSE(Shown(m, "sword"));
    m->ClearAnim();
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, nullptr);
    ASSERT_TRUE(PlayUntil(m, "attack"));
    EXPECT_TRUE(Shown(m, "cape"));
    EXPECT_TRUE(Shown(m, "sword"));
    EXPECT_TRUE(Shown(m, "wing"));

    // An empty name changes nothing; names compare exactly.
    cape->SetNowAnimation("");
    EXPECT_TRUE(Shown(m, "cape"));
    cape->SetNowAnimation("Run");
    EXPECT_TRUE(Shown(m, "cape"));
    cape->SetNowAnimation("run");
    EXPECT_FALSE(Shown(m, "cape"));
}

TEST_F(ModelSwitchesTest, StatusPartsFollowTheUnitsStatuses) {
    EXPECT_TRUE(log.contains(LogType::Warning, "statuIDs entry \"x\""));
    CVornManager* m = Spawn();
    ASSERT_EQ(m->dynamicBonesStatusInfos.size(), 1u);
    auto* hair = Part(m, "hair")->get<DynamicBonesStatusInfo>();
    ASSERT_TRUE(hair->statuIDs.has_value());
    EXPECT_EQ(*hair->statuIDs, std::vector<int32_t>{100});
    EXPECT_TRUE(Shown(m, "hair"));  // no unit yet: untouched

    unit = ClientCharacter::Get();
    unit->SetID(42);
    m->InitDynamicBonesStatusInfo(unit);
    EXPECT_FALSE(Shown(m, "hair"));  // shown with the status, which the unit lacks
    ASSERT_TRUE(unit->GetStatusMgr()->AddStatus(Status(200)));
    m->RefreshDynamicBonesStatusInfo();
    EXPECT_FALSE(Shown(m, "hair"));
    ASSERT_TRUE(unit->GetStatusMgr()->AddStatus(Status(100)));
    m->RefreshDynamicBonesStatusInfo();
    EXPECT_TRUE(Shown(m, "hair"));

    // Releasing the model forgets the unit: a refresh then changes nothing.
    m->OnRelease();
    EXPECT_EQ(hair->player.get(), nullptr);
    Part(m, "hair")->setActive(false);
    m->RefreshDynamicBonesStatusInfo();
    EXPECT_FALSE(Shown(m, "hair"));
    // A unit gone back to its pool reads as none.
    m->InitDynamicBonesStatusInfo(unit);
    EXPECT_TRUE(Shown(m, "hair"));
    unit->Release();
    unit = nullptr;
    Part(m, "hair")->setActive(false);
    m->RefreshDynamicBonesStatusInfo();
    EXPECT_FALSE(Shown(m, "hair"));
}

TEST_F(ModelSwitchesTest, BoneGroupsShowByNameAndQualityPartsByTheGameQuality) {
    ClientCharacterManager::Instance()->SetGameQuality(2);
    CVornManager* m = Spawn();
    EXPECT_EQ(m->customDBGroupName.size(), 3u);
    m->SetCustomGroupRender("tail", false);
    EXPECT_FALSE(Shown(m, "tailA"));
    EXPECT_FALSE(Shown(m, "tailB"));
    EXPECT_TRUE(Shown(m, "nameless"));  // an empty name joins no group
    m->SetCustomGroupRender("", false);
    EXPECT_TRUE(Shown(m, "nameless"));
    m->SetCustomGroupRender("tail", true);
    EXPECT_TRUE(Shown(m, "tailA"));

    // Quality 2: mid-quality parts shown, high-quality ones hidden (the copy's own objects).
    auto* lod = Part(m, "lod")->get<ModelQualityConfig>();
    EXPECT_EQ(lod->qualityType, 2);
    EXPECT_TRUE(Shown(m, "mid"));
    EXPECT_FALSE(Shown(m, "high"));
    EXPECT_EQ(lod->highQualityObjs[0].get(), Part(m, "high"));
    // Enabled again at the same quality: nothing is touched.
    Part(m, "mid")->setActive(false);
    lod->setEnabled(false);
    lod->setEnabled(true);
    EXPECT_FALSE(Shown(m, "mid"));
    // A new quality applies on the next enable.
    ClientCharacterManager::Instance()->SetGameQuality(3);
    lod->setEnabled(false);
    lod->setEnabled(true);
    EXPECT_TRUE(Shown(m, "mid"));
    EXPECT_TRUE(Shown(m, "high"));
    ClientCharacterManager::Instance()->SetGameQuality(1);
    lod->setEnabled(false);
    lod->setEnabled(true);
    EXPECT_FALSE(Shown(m, "mid"));
    EXPECT_FALSE(Shown(m, "high"));
    // A part destroyed meanwhile is skipped.
    Object::destroyImmediate(Part(m, "high"));
    ClientCharacterManager::Instance()->SetGameQuality(3);
    lod->setEnabled(false);
    lod->setEnabled(true);
    EXPECT_TRUE(Shown(m, "mid"));
}

TEST_F(ModelSwitchesTest, AnAnimateBreakStopsItsAnimationWhenItsTimeRunsOut) {
    CVornManager* m = Spawn();
    AnimateBreak brk;
    EXPECT_EQ(brk._times, -1);
    EXPECT_EQ(brk.GetAnimate(), "");
    auto play = [&] {
        m->SetAnimImmediate("run", 0, 1, eNormalPlay, 1, nullptr);
        return PlayUntil(m, "run");
    };
    ASSERT_TRUE(play());
    brk.Enable(50, "run");
    EXPECT_EQ(brk.GetAnimate(), "run");
    Frame(0.025f);
    brk.Update(m);
    EXPECT_EQ(brk._times, 25);
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 1);
    Frame(0.025f);
    brk.Update(m);  // exactly 0: the animation is tested and cleared
    EXPECT_EQ(brk._times, 0);
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 0);

    ASSERT_TRUE(play());
    brk.Update(m);  // negative now: tested once more
    EXPECT_LT(brk._times, 0);
    EXPECT_EQ(brk.GetAnimate(), "");
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 0);
    ASSERT_TRUE(play());
    brk.Update(m);  // idle from here on
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 1);

    // Another animation playing when the time runs out is left alone; a null model only counts.
    brk.Enable(10, "attack");
    Frame(0.025f);
    brk.Update(m);
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 1);
    brk.Enable(10, "run");
    brk.Update(nullptr);
    EXPECT_LT(brk._times, 0);
    brk.Enable(10, "run");
    brk.Reset();
    EXPECT_EQ(brk._times, -1);
    EXPECT_EQ(brk._animatename, "");
}

}  // namespace
