// The mesh track owner frame by frame: visibility keys, colour keys and their alpha, the display
// switch, texture scrolling, atlas tiles, dissolve keys and forced colours, on parts made in code
// and on copies of them.
#include "model_runtime/CVornEffectManagerMesh.h"

#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "tests/model_runtime/TrackFixture.h"

namespace {

using namespace TrackTest;
using namespace XVornEffectManager;

class MeshTracks : public TrackFixture {
protected:
    // Frames the owner of `obj` through `keys`, answering the renderer's enabled state after each.
    std::vector<bool> Shown(SceneObject* obj, const std::vector<int32_t>& keys) {
        Feed([obj](int32_t k) { Owner(obj).FrameUpdate(k); });
        std::vector<bool> out;
        for (int32_t k : keys) {
            Frame(k);
            out.push_back(obj->get<Renderer>()->enabled());
        }
        return out;
    }
};

TEST_F(MeshTracks, VisibilityKeysSwitchTheRendererOnTheFramesTheyName) {
    SceneObject* obj = MeshPart();
    Owner(obj)._visible.emplace().bVisible = {true, true, false, false, true, false};
    Settle();
    ASSERT_TRUE(Owner(obj).complete());
    EXPECT_EQ(Owner(obj).preEffectCount(), 1);
    // Past the end the last key holds; a negative frame shows the part.
    EXPECT_EQ(Shown(obj, {0, 1, 2, 3, 4, 5, 9, 40, -3, 2}),
              (std::vector<bool>{true, true, false, false, true, false, false, false, true, false}));
}

TEST_F(MeshTracks, ColourKeysWithAlphaZeroHideThePartOnThoseFrames) {
    SceneObject* obj = MeshPart();
    std::vector<Color>& keys = Owner(obj)._color.emplace()._Color;
    for (int f = 0; f < 25; ++f) keys.push_back(f >= 10 && f < 20 ? Color(1, 0, 0, 0) : Color(1, 0, 0, 1));
    Settle();
    Material* m = Logged(obj);
    std::vector<int32_t> frames;
    for (int f = 0; f < 25; ++f) frames.push_back(f);
    const std::vector<bool> shown = Shown(obj, frames);
    for (int f = 0; f < 25; ++f) EXPECT_EQ(shown[size_t(f)], f < 10 || f >= 20) << f;
    // Written only when the key changes (frame 0 was written by the start): at 10 and 20.
    EXPECT_EQ(Writes(m, "_diffusecolor"), 2u);
    EXPECT_EQ(m->getColor("_diffusecolor"), Color(1, 0, 0, 1));
}

TEST_F(MeshTracks, ColourValuesPerFrameFromTheStartFrameOn) {
    SceneObject* obj = MeshPart();
    Owner(obj).StartFrame = 2;
    Owner(obj)._color.emplace()._Color = {{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}};
    Settle();
    Material* m = Logged(obj);
    Feed([obj](int32_t k) { Owner(obj).FrameUpdate(k); });
    struct Row {
        int32_t key;
        bool shown;
        Color color;  // "_diffusecolor" after the frame
    } rows[] = {
        // Before the start frame the keys decide visibility but write no colour (the start's
        // first key stays).
        {0, true, {1, 0, 0, 1}},     {1, false, {1, 0, 0, 1}},   {2, true, {0, 0, 1, 1}},
        {3, true, {1, 1, 1, 0.5f}},  {7, true, {1, 1, 1, 0.5f}},  // past the end: the last key
        {1, false, {1, 1, 1, 0.5f}},
        {-4, true, {1, 1, 1, 0.5f}},  // a negative frame reads the first key
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        Frame(r.key);
        EXPECT_EQ(obj->get<Renderer>()->enabled(), r.shown);
        EXPECT_EQ(m->getColor("_diffusecolor"), r.color);
    }
    EXPECT_EQ(Writes(m, "_diffusecolor"), 2u);
}

TEST_F(MeshTracks, AStaticColourIsWrittenOnceAndATransparentOneHidesThePart) {
    struct Case {
        Color color;
        bool shown;
    } cases[] = {{{0.2f, 0.4f, 0.6f, 1}, true}, {{1, 1, 1, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.a);
        SceneObject* obj = MeshPart();
        Owner(obj)._color.emplace()._DefaultColor = c.color;
        Material* m = Logged(obj);
        Settle();
        EXPECT_EQ(Owner(obj).preEffectCount(), 0);  // never listed
        EXPECT_EQ(Writes(m, "_diffusecolor"), 1u);
        EXPECT_EQ(m->getColor("_diffusecolor"), c.color);
        EXPECT_EQ(Shown(obj, {0, 1, 5}), std::vector<bool>(3, c.shown));
        EXPECT_EQ(Writes(m, "_diffusecolor"), 1u);
        Object::destroyImmediate(obj);
    }
}

TEST_F(MeshTracks, TheToonShaderTakesTheColourInItsBaseAndShadeColours) {
    SceneObject* obj = MeshPart<SkinnedMeshRenderer>("Mobile/Toon/Hero_TransClipping_outline");
    Owner(obj)._color.emplace()._Color = {{1, 0, 0, 1}, {0, 1, 0, 0.25f}};
    Settle();
    Material* m = obj->get<Renderer>()->material();
    Feed([obj](int32_t k) { Owner(obj).FrameUpdate(k); });
    Frame(1);
    for (const char* p : {"_BaseColor", "_1st_ShadeColor", "_2nd_ShadeColor"})
        EXPECT_EQ(m->getColor(p), Color(0, 1, 0, 0.25f)) << p;
    EXPECT_FLOAT_EQ(m->getFloat("_Tweak_transparency"), -0.75f);
    EXPECT_EQ(m->getColor("_diffusecolor"), Color(0, 0, 0, 0));
}

TEST_F(MeshTracks, AHiddenDisplaySwitchHidesThePartAndItsPostTracksSeeHidden) {
    SceneObject* obj = MeshPart();
    obj->get<DisplayPart>()->_display = false;
    CVornEffectManagerMesh& owner = Owner(obj);
    owner._visible.emplace().bVisible = {true};
    CVornEffectMeshUV& uv = owner._uv.emplace();
    uv.fUSpeed = 0.5f;
    owner._dissolve.emplace()._Dissolve = {0.1f, 0.2f, 0.3f};
    Settle();
    Material* m = Logged(obj);
    EXPECT_EQ(Shown(obj, {0, 1, 2}), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(m->writeLog().empty());

    // Shown again: the scroll speeds are set once, the dissolve follows its keys.
    obj->get<DisplayPart>()->_display = true;
    EXPECT_EQ(Shown(obj, {1, 2, 2}), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(m->writeLog(), (std::vector<std::string>{"_U_panner", "_V_panner", "_dissolve", "_dissolve"}));
    EXPECT_FLOAT_EQ(m->getFloat("_dissolve"), 0.3f);
}

TEST_F(MeshTracks, ScrollSpeedsOnceOffsetsPerFrame) {
    SceneObject* speeds = MeshPart();
    CVornEffectMeshUV& rep = Owner(speeds)._uv.emplace();
    rep.fUSpeed = 0.25f;
    rep.fVSpeed = -0.5f;
    SceneObject* offsets = MeshPart();
    CVornEffectMeshUV& clamp = Owner(offsets)._uv.emplace();
    clamp._WrapMode = EffWrapMode::CLAMP;
    clamp.offestX = {0.0f, 0.1f, 0.1f, 0.1000001f, 0.3f};
    clamp.offestY = {0.0f, 0.2f, 0.4f, 0.4f};
    Owner(offsets).StartFrame = 1;
    Material* ms = Logged(speeds);
    Settle();
    // The start sets the speeds, and so does the first frame it applies (once).
    EXPECT_EQ(ms->writeLog(), (std::vector<std::string>{"_U_panner", "_V_panner", "_U_panner", "_V_panner"}));
    ms->clearWriteLog();
    Material* mo = Logged(offsets);
    Feed([&](int32_t k) {
        Owner(speeds).FrameUpdate(k);
        Owner(offsets).FrameUpdate(k);
    });
    struct Row {
        int32_t key;
        float u, v;     // "_U_panner_once", "_V_panner_once" after the frame
        size_t writes;  // offset writes so far
    } rows[] = {
        {0, 0, 0, 0},         // before the start frame
        {1, 0.1f, -0.2f, 2},  //
        {2, 0.1f, -0.4f, 3},  // U unchanged
        {3, 0.1f, -0.4f, 3},  // a change under 1e-6 is no change
        {4, 0.3f, -0.4f, 4},  // past the V keys: V left alone
        {9, 0.3f, -0.4f, 4},  // past both
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        Frame(r.key);
        EXPECT_FLOAT_EQ(mo->getFloat("_U_panner_once"), r.u);
        EXPECT_FLOAT_EQ(mo->getFloat("_V_panner_once"), r.v);
        EXPECT_EQ(Writes(mo, "_U_panner_once") + Writes(mo, "_V_panner_once"), r.writes);
    }
    EXPECT_TRUE(ms->writeLog().empty());
    EXPECT_FLOAT_EQ(ms->getFloat("_V_panner"), -0.5f);
}

TEST_F(MeshTracks, AtlasTilesAreHandedToTheShader) {
    SceneObject* obj = MeshPart();
    CVornEffectMeshFrameByFrame& f = Owner(obj)._frame.emplace();
    f.flipX = 4;
    f.flipY = 2;
    f.bActive = true;
    SceneObject* idle = MeshPart();
    Owner(idle)._frame.emplace().flipX = 4;  // not active: not bound
    Settle();
    Material* m = obj->get<Renderer>()->material();
    EXPECT_FLOAT_EQ(m->getFloat("_tile"), 1);
    EXPECT_FLOAT_EQ(m->getFloat("_tile_speed"), 30);
    EXPECT_EQ(m->getVector("_UV"), Vector4(4, 2, 0, 0));
    EXPECT_FLOAT_EQ(idle->get<Renderer>()->material()->getFloat("_tile"), 0);
}

TEST_F(MeshTracks, DissolvePerFrameOnlyOnChangeAndFromTheStartFrame) {
    SceneObject* obj = MeshPart();
    Owner(obj).StartFrame = 1;
    Owner(obj)._dissolve.emplace()._Dissolve = {0.0f, 0.25f, 0.25f, 0.75f};
    Material* m = Logged(obj);
    Settle();
    EXPECT_EQ(Owner(obj).postEffectCount(), 1);
    EXPECT_EQ(Writes(m, "_dissolve"), 1u);  // the start: the first threshold
    Feed([obj](int32_t k) { Owner(obj).FrameUpdate(k); });
    const float expected[] = {0.0f, 0.25f, 0.25f, 0.75f, 0.75f};
    const int32_t keys[] = {0, 1, 2, 3, 30};
    for (int i = 0; i < 5; ++i) {
        Frame(keys[i]);
        EXPECT_FLOAT_EQ(m->getFloat("_dissolve"), expected[i]) << keys[i];
    }
    EXPECT_EQ(Writes(m, "_dissolve"), 3u);
}

TEST_F(MeshTracks, AForcedColourHoldsUntilTheNextStart) {
    SceneObject* obj = MeshPart();
    Owner(obj)._color.emplace()._Color = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}};
    Settle();
    Material* m = obj->get<Renderer>()->material();
    Feed([obj](int32_t k) { Owner(obj).FrameUpdate(k); });
    Owner(obj)._color->SetForceColor(Color(0.5f, 0.5f, 0.5f, 1), true);
    EXPECT_EQ(Shown(obj, {1, 2}), (std::vector<bool>{true, true}));  // forced: shown, colour kept
    EXPECT_EQ(m->getColor("_diffusecolor"), Color(0.5f, 0.5f, 0.5f, 1));
    Owner(obj).Start();  // a start-up releases it
    EXPECT_EQ(Shown(obj, {2}), (std::vector<bool>{false}));
    EXPECT_EQ(m->getColor("_diffusecolor"), Color(0, 0, 1, 0));
}

TEST_F(MeshTracks, MissingPiecesLeaveTheOwnerIdle) {
    // No marker: incomplete, the renderer is never touched.
    SceneObject* noMarker = SceneObject::create("noMarker");
    noMarker->add<MeshRenderer>()->setSharedMaterial(NewMaterial("Kor/avmesh"));
    noMarker->add<CVornEffectManagerMesh>()->_visible.emplace().bVisible = {false};
    // No material: the colour and dissolve tracks are not listed; visibility still works.
    SceneObject* noMaterial = SceneObject::create("noMaterial");
    noMaterial->add<MeshRenderer>();
    noMaterial->add<DisplayPart>();
    auto* owner = noMaterial->add<CVornEffectManagerMesh>();
    owner->_visible.emplace().bVisible = {true, false};
    owner->_dissolve.emplace()._Dissolve = {0.5f};
    owner->_uv.emplace();
    // An empty dissolve list is not listed either.
    SceneObject* emptyKeys = MeshPart();
    Owner(emptyKeys)._dissolve.emplace();
    Settle();
    EXPECT_FALSE(Owner(noMarker).complete());
    EXPECT_EQ(Shown(noMarker, {0}), (std::vector<bool>{true}));
    EXPECT_TRUE(owner->complete());
    EXPECT_EQ(owner->preEffectCount(), 1);
    EXPECT_EQ(owner->postEffectCount(), 0);
    EXPECT_EQ(Shown(noMaterial, {0, 1}), (std::vector<bool>{true, false}));
    EXPECT_EQ(Owner(emptyKeys).postEffectCount(), 0);
    EXPECT_EQ(log.count(LogType::Error), 0u);
}

TEST_F(MeshTracks, ACopyTintsItsOwnMaterialOnly) {
    SceneObject* tmpl = MeshPart();
    Owner(tmpl)._color.emplace()._Color = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    tmpl->setActive(false);
    SceneObject* copy = SceneObject::copy(tmpl);
    copy->setActive(true);
    Settle();
    Material* shared = tmpl->get<Renderer>()->sharedMaterial();
    Feed([copy](int32_t k) { Owner(copy).FrameUpdate(k); });
    Frame(1);
    EXPECT_EQ(copy->get<Renderer>()->material()->getColor("_diffusecolor"), Color(0, 0, 1, 1));
    EXPECT_NE(copy->get<Renderer>()->material(), shared);
    EXPECT_EQ(shared->getColor("_diffusecolor"), Color(0, 0, 0, 0));
    EXPECT_FALSE(Owner(tmpl).complete());
}

}  // namespace
