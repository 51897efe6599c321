// The effects' components as scenes and templates carry them: packed from a JSON source by the
// packer, read back from the bundle and copied as the asset manager copies templates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "effects/AutoDeactive.h"
#include "effects/BattleTrainSoundPlayAndStop.h"
#include "effects/EffectMove.h"
#include "effects/EffectsComponentTypes.h"
#include "effects/FindPath.h"
#include "effects/GrassMaskTest.h"
#include "effects/GridBase.h"
#include "effects/MeshClusterLayer.h"
#include "effects/MeshClusterRenderer.h"
#include "effects/SceneEvent_Hello.h"
#include "effects/SceneModelChangeTexture.h"
#include "effects/SetTVDistortion_update.h"
#include "effects/SimpleBillboard.h"
#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "tests/fixtures/PackedSource.h"

namespace fs = std::filesystem;

namespace {

// A "ref" names another object of this tree, and the field's type decides what is taken from it:
// "collider" gets the BoxCollider on "Area", while "testObj" gets the object "Walker" itself. The
// child "Odd" carries the values that must be refused: a layertype of 5, a grid size with three
// numbers and the key "Delay" in place of DestroyDelay.
const char* kStatue = R"({
  "name": "Statue",
  "components": [
    {"type": "AutoDeactive", "DestroyDelay": 3},
    {"type": "EffectMove", "moveSpeed": 4, "delayTime": 0.25},
    {"type": "SimpleBillboard", "enabled": false},
    {"type": "SetTVDistortion_update", "gapTimeDistortionAmplitude": 2, "maxColorScatterStrength": 0.5},
    {"type": "SceneEvent_Hello", "collider": {"ref": "Area"}, "animator": {"ref": "Walker"},
     "updateInterval": 1, "testObj": {"ref": "Walker"}},
    {"type": "SceneModelChangeTexture", "propertiesName": "_SkinTex", "typeID": 3},
    {"type": "BattleTrainSoundPlayAndStop", "gameobj": {"ref": "Sound"}},
    {"type": "MeshClusterRenderer", "root": {"ref": "Ground"}, "render": false},
    {"type": "GridBase", "m_GridSize": [10, 20], "m_NodeRadius": 0.5, "m_Layer": 256},
    {"type": "FindPath"},
    {"type": "GrassMaskTest"}],
  "children": [
    {"name": "Area", "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Walker"},
    {"name": "Sound"},
    {"name": "Ground", "components": [{"type": "MeshClusterLayer", "layertype": 1}]},
    {"name": "Odd", "components": [
        {"type": "MeshClusterLayer", "layertype": 5},
        {"type": "GridBase", "m_GridSize": [1, 2, 3]},
        {"type": "AutoDeactive", "Delay": 2}]}]
})";

class EffectsTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        // The packed JSON names its components by type string, so the types have to be registered
        // before a template is loaded.
        EffectsComponentTypes::Register();
        src.OneBundle("scene", "GameResources/scene/");
        src.Write("GameResources/scene/statue.prefab", kStatue);
    }
    void TearDown() override {
        AssetBundle::unloadAll();
        Engine::reset();
    }
    SceneObject* Template() { return src.Template("scene", "GameResources/scene/statue.prefab"); }
    // Looks among the children of the object passed in. Called on the copy it returns the copy's
    // own child, so comparing a field with it fails if the field still points into the template. A
    // missing child gives null, which the tests dereference without a check.
    static SceneObject* Child(SceneObject* o, const char* name) {
        Transform* t = o->transform()->childByName(name);
        return t ? t->sceneObject() : nullptr;
    }
    PackedSource src{"effects_template"};
    // Built with the fixture, before SetUp and the load, so warnings raised while the template is
    // read are captured as well.
    LogCapture log;
};

TEST_F(EffectsTemplateTest, TemplatesCarryTheComponentsAndCopiesPointIntoThemselves) {
    SceneObject* tpl = Template();
    ASSERT_NE(tpl, nullptr);
    // Every value below is read from the copy, so each has passed through both the read from the
    // bundle and the copying.
    SceneObject* s = SceneObject::copy(tpl);
    EXPECT_EQ(s->get<AutoDeactive>()->DestroyDelay, 3);
    EXPECT_EQ(s->get<EffectMove>()->moveSpeed, 4);
    // 0.25 and 0.5 have exact binary forms, so plain equality holds for these floats.
    EXPECT_EQ(s->get<EffectMove>()->delayTime, 0.25f);
    EXPECT_FALSE(s->get<SimpleBillboard>()->enabled());
    EXPECT_EQ(s->get<SetTVDistortion_update>()->gapTimeDistortionAmplitude, 2);
    EXPECT_EQ(s->get<SetTVDistortion_update>()->maxColorScatterStrength, 0.5f);
    EXPECT_EQ(s->get<SetTVDistortion_update>()->playTimeDistortionAmplitude, 2);  // default kept

    auto* hello = s->get<SceneEvent_Hello>();
    EXPECT_EQ(hello->updateInterval, 1);
    // The reference names the object "Area", yet the field holds the collider found on it. testObj
    // is a field for objects and holds "Walker" itself.
    EXPECT_EQ(hello->collider.get(), Child(s, "Area")->get<BoxCollider>());
    EXPECT_EQ(hello->testObj.get(), Child(s, "Walker"));
    EXPECT_FALSE(hello->animator);  // "Walker" has no animator
    EXPECT_TRUE(log.contains(LogType::Warning, "SceneEvent_Hello animator names an object without one"));

    EXPECT_EQ(s->get<SceneModelChangeTexture>()->propertiesName, "_SkinTex");
    EXPECT_EQ(s->get<SceneModelChangeTexture>()->typeID, 3);
    EXPECT_EQ(s->get<BattleTrainSoundPlayAndStop>()->gameobj.get(), Child(s, "Sound"));
    EXPECT_EQ(s->get<MeshClusterRenderer>()->root.get(), Child(s, "Ground"));
    EXPECT_FALSE(s->get<MeshClusterRenderer>()->render);
    // The number 1 in the JSON is the alpha layer. "Odd" below shows what a number outside the
    // known layers does.
    EXPECT_EQ(Child(s, "Ground")->get<MeshClusterLayer>()->layertype, MeshClusterLayer_Alpha);
    auto* grid = s->get<GridBase>();
    EXPECT_EQ(grid->m_GridSize.x, 10);
    EXPECT_EQ(grid->m_GridSize.y, 20);
    EXPECT_EQ(grid->m_NodeRadius, 0.5f);
    EXPECT_EQ(grid->m_Layer, 256);
    // These two have no fields in the JSON, so only their presence can be checked.
    EXPECT_NE(s->get<FindPath>(), nullptr);
    EXPECT_NE(s->get<GrassMaskTest>(), nullptr);

    // Bad values are reported and the defaults kept.
    SceneObject* odd = Child(s, "Odd");
    EXPECT_EQ(odd->get<MeshClusterLayer>()->layertype, MeshClusterLayer_None);
    // A list of the wrong length is refused as a whole: x stays 0 and does not become the 1 that
    // [1, 2, 3] starts with.
    EXPECT_EQ(odd->get<GridBase>()->m_GridSize.x, 0);
    // "Delay" is no field of the component, so DestroyDelay keeps its default of 1. The root,
    // which spells the key correctly, has 3.
    EXPECT_EQ(odd->get<AutoDeactive>()->DestroyDelay, 1);
    EXPECT_TRUE(log.contains(LogType::Warning, "layertype 5"));
    EXPECT_TRUE(log.contains(LogType::Warning, "m_GridSize needs 2 numbers"));
    EXPECT_TRUE(log.contains(LogType::Warning, "Delay"));
}

}  // namespace
