// The track owners, the bone dye and the GPU-skinned driver as bundle templates carry them: packed
// from a JSON source by the packer, read back from the bundle and copied as the asset manager
// copies templates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_runtime/CGPUAnimationCtrl.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornEffectManagerParticle.h"
#include "model_runtime/CVornEffectManagerRibbon.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "tests/fixtures/PackedSource.h"

namespace fs = std::filesystem;

namespace {

// Checks that settings written in a JSON prefab arrive intact on a copy of the template loaded
// from its bundle. One source serves both tests: Body, Cape, Sparks and Trail hold settings that
// must survive, while Odd holds ones that must be refused with a warning. The part of a setting's
// name before the dot picks the track, the part after it the field, and a track that no setting
// names stays unset on its owner. Each test loads the template through the fixture and looks at
// the copy's children, so a change to this text must be matched in the expectations of both.
const char* kHero = R"({
  "name": "Hero",
  "components": [{"type": "CGPUAnimationCtrl", "enabled": false}],
  "children": [
    {"name": "Body", "components": [
        {"type": "CVornEffectManagerMesh", "StartFrame": 12,
         "_visible.bVisible": "1 1 0 1",
         "_color._Color": ["1 0 0 1", "0 1 0 0.5"], "_color._DefaultColor": [0.25, 0.5, 0.75, 1],
         "_uv.fUSpeed": 0.5, "_uv.offestX": "0 0.1 0.2", "_uv.offestY": "0, -0.1, -0.2", "_uv._WrapMode": 1,
         "_dissolve._Dissolve": "0 0.5 1"},
        {"type": "CVornEffectBoneDye"}]},
    {"name": "Cape", "components": [
        {"type": "CVornEffectManagerMesh", "_frame.flipX": -1, "_frame.speed": 8}]},
    {"name": "Sparks", "components": [
        {"type": "CVornEffectManagerParticle", "_activite.bVisible": "0 1 1 0", "_activite.Squirt": true,
         "_activite.EmissionRate": 90, "_activite.BaseScale": [2, 2, 2]}]},
    {"name": "Trail", "components": [
        {"type": "CVornEffectManagerRibbon", "StartFrame": 3, "_visible.bVisible": "0 0 1"}]},
    {"name": "Odd", "components": [
        {"type": "CVornEffectManagerMesh", "_visible.bVisible": "1 2", "_color._Color": ["1 0 0"],
         "_uv._WrapMode": 5, "_dissolve._Dissolve": "0 x"},
        {"type": "CVornEffectManagerRibbon", "_visible.bVisible": 7}]}]
})";

// GoogleTest builds a new fixture object for each test, so the packed source and the log capture
// are not shared between them. The capture is a member and so exists before SetUp runs, which lets
// a test search for warnings raised while the template is loaded and copied.
class TrackTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        ModelRuntimeComponentTypes::Register();
        src.OneBundle("models", "GameResources/models/");
        src.Write("GameResources/models/hero.prefab", kHero);
    }
    // Loaded bundles are reached through a static call, not through the fixture, so they have to
    // be dropped here or they would outlast the test.
    void TearDown() override {
        AssetBundle::unloadAll();
        Engine::reset();
    }
    SceneObject* Template() { return src.Template("models", "GameResources/models/hero.prefab"); }
    // Gives null when no child has that name. The tests use the result directly, so the names they
    // pass must match the children in kHero.
    static SceneObject* Child(SceneObject* o, const char* name) {
        Transform* t = o->transform()->childByName(name);
        return t ? t->sceneObject() : nullptr;
    }
    PackedSource src{"track_template"};
    LogCapture log;
};

// Every lookup goes through the copy and not the template, so a key list that loads but is lost in
// copying fails here too.
TEST_F(TrackTemplateTest, CopiesCarryTheTracksWithTheirKeys) {
    SceneObject* tpl = Template();
    ASSERT_NE(tpl, nullptr);
    SceneObject* s = SceneObject::copy(tpl);

    auto* gpu = s->get<CGPUAnimationCtrl>();
    ASSERT_NE(gpu, nullptr);
    EXPECT_FALSE(gpu->enabled());

    auto* body = Child(s, "Body")->get<CVornEffectManagerMesh>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->StartFrame, 12);
    ASSERT_TRUE(body->_visible);
    // The text "1 1 0 1" gives one flag for each key, in order.
    EXPECT_EQ(body->_visible->bVisible, (std::vector<bool>{true, true, false, true}));
    ASSERT_TRUE(body->_color);
    // Colour keys are an array with one text per key, so two texts make two keys; the second, "0 1
    // 0 0.5", is checked with its alpha.
    ASSERT_EQ(body->_color->_Color.size(), 2u);
    EXPECT_EQ(body->_color->_Color[1], (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(body->_color->_DefaultColor, (Color{0.25f, 0.5f, 0.75f, 1}));
    ASSERT_TRUE(body->_uv);
    EXPECT_EQ(body->_uv->fUSpeed, 0.5f);
    // The source sets only fUSpeed on this track, so fVSpeed shows the value a field keeps when it
    // is not named.
    EXPECT_EQ(body->_uv->fVSpeed, 0.0f);
    EXPECT_EQ(body->_uv->offestX, (std::vector<float>{0, 0.1f, 0.2f}));
    // The source separates these keys with commas and those of offestX with spaces; both forms
    // must read as three numbers.
    EXPECT_EQ(body->_uv->offestY, (std::vector<float>{0, -0.1f, -0.2f}));
    EXPECT_EQ(body->_uv->_WrapMode, XVornEffectManager::EffWrapMode::CLAMP);
    ASSERT_TRUE(body->_dissolve);
    EXPECT_EQ(body->_dissolve->_Dissolve, (std::vector<float>{0, 0.5f, 1}));
    EXPECT_FALSE(body->_frame);  // no setting named it
    EXPECT_NE(Child(s, "Body")->get<CVornEffectBoneDye>(), nullptr);

    auto* cape = Child(s, "Cape")->get<CVornEffectManagerMesh>();
    ASSERT_TRUE(cape->_frame);
    EXPECT_EQ(cape->_frame->flipX, -1);
    // Only flipX and speed are given for Cape, so flipY stays at its default of 1 beside the -1 of
    // flipX.
    EXPECT_EQ(cape->_frame->flipY, 1);
    EXPECT_EQ(cape->_frame->speed, 8.0f);
    EXPECT_FALSE(cape->_visible || cape->_color || cape->_uv || cape->_dissolve);

    auto* sparks = Child(s, "Sparks")->get<CVornEffectManagerParticle>();
    // The joined check stops the test on a missing component before the track pointer is read.
    ASSERT_TRUE(sparks && sparks->_activite);
    EXPECT_EQ(sparks->_activite->bVisible, (std::vector<bool>{false, true, true, false}));
    EXPECT_TRUE(sparks->_activite->Squirt);
    EXPECT_EQ(sparks->_activite->EmissionRate, 90);
    EXPECT_EQ(sparks->_activite->BaseScale, Vector3(2, 2, 2));

    auto* trail = Child(s, "Trail")->get<CVornEffectManagerRibbon>();
    ASSERT_TRUE(trail && trail->_visible);
    EXPECT_EQ(trail->StartFrame, 3);
    EXPECT_EQ(trail->_visible->bVisible, (std::vector<bool>{false, false, true}));
}

TEST_F(TrackTemplateTest, BadKeysAreReportedAndLeaveTracksWithoutKeys) {
    SceneObject* tpl = Template();
    ASSERT_NE(tpl, nullptr);
    SceneObject* odd = Child(SceneObject::copy(tpl), "Odd");
    auto* mesh = odd->get<CVornEffectManagerMesh>();
    // A bad key does not remove the track: all four exist, and only the refused field falls back.
    ASSERT_TRUE(mesh->_visible && mesh->_color && mesh->_uv && mesh->_dissolve);
    // One bad key drops the whole list: "1 2" does not leave the valid 1 behind.
    EXPECT_TRUE(mesh->_visible->bVisible.empty());
    // The entry "1 0 0" has three numbers where a colour key takes four; the warning names it by
    // its index from zero, hence "entry 0".
    EXPECT_TRUE(mesh->_color->_Color.empty());
    // The mode 5 is out of range and falls back to REPEATE, whereas Body's 1 is read as CLAMP.
    EXPECT_EQ(mesh->_uv->_WrapMode, XVornEffectManager::EffWrapMode::REPEATE);
    EXPECT_TRUE(mesh->_dissolve->_Dissolve.empty());
    EXPECT_TRUE(log.contains(LogType::Warning, "_visible.bVisible holds a key other than 0 or 1"));
    EXPECT_TRUE(log.contains(LogType::Warning, "_color._Color entry 0"));
    EXPECT_TRUE(log.contains(LogType::Warning, "_uv._WrapMode 5"));
    EXPECT_TRUE(log.contains(LogType::Warning, "_dissolve._Dissolve must be a text of numbers"));
    // A value of the wrong kind is reported by the type check and leaves the track out.
    EXPECT_FALSE(odd->get<CVornEffectManagerRibbon>()->_visible);
    // Only the component's name is searched for, so the rest of the type check's message may
    // change freely.
    EXPECT_TRUE(log.contains(LogType::Warning, "CVornEffectManagerRibbon"));
}

}  // namespace
