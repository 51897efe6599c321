// Particle systems and the particle, trail and line renderers written as template sources, packed
// into a real bundle by the packer, loaded and copied.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AssetBundle.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/SceneObject.h"
#include "engine/TrailRenderer.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"
#include "tools/lib-bundlepack/BundlePacker.h"

namespace {

namespace fs = std::filesystem;

// Each test writes a small source folder into a temporary directory, lets BundlePacker turn it
// into a bundle file, opens that file and loads one template from it. What was written as JSON
// text is then checked on the loaded components, so packer, bundle and decoder are tested
// together. One test uses valid values and checks the template and a copy of it alike; the other
// uses faulty values and expects defaults and log entries. The opened bundle stays in the fixture
// until TearDown, because the tests use its objects up to their last line.
class ParticleTemplateTest : public EngineTest {
protected:
    // The process id in the name keeps test processes running side by side apart. Leftovers of an
    // earlier process with the same id are deleted first, since old source files could be packed
    // along with the new ones; remove_all does not mind a missing directory.
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = fs::temp_directory_path() / ("particle-template-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    // The bundle is released before the directory that holds its file goes, and the base class
    // comes last. bundle_ is null when the bundle could not be opened.
    void TearDown() override {
        if (bundle_) bundle_->unload(true);
        fs::remove_all(dir_);
        EngineTest::TearDown();
    }
    // Paths are relative to the src folder, and missing parent folders are made on the way. The
    // stream is a temporary, closed at the end of its statement, so the text is written out before
    // the packer reads it.
    void Src(const std::string& rel, const std::string& text) {
        const fs::path p = dir_ / "src" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Packs the source folder and loads the template of the one bundle "fx".
    SceneObject* PackAndLoad(const std::string& prefab) {
        Src("bundles.json", R"({"bundles":[{"name":"fx","files":["fx/"]}]})");
        Src("fx/particle.shader",
            R"({"name":"Kor/particles","properties":[{"name":"_MainTex","type":"Texture"}]})");
        Src("fx/spark.mat", R"({"shader":"Kor/particles","renderQueue":3712})");
        Src("fx/spark.prefab", prefab);
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns a pointer. If the bundle does not open, the caller gets nullptr
        // and stops at its own ASSERT_NE.
        const auto r = BundlePacker::Pack((dir_ / "src").string(), (dir_ / "out").string());
        EXPECT_TRUE(r.ok) << r.error;
        std::string error;
        bundle_ = AssetBundle::openFile((dir_ / "out" / "assetbundle" / "fx.assetbundle").string(), &error);
        EXPECT_TRUE(bundle_) << error;
        if (!bundle_) return nullptr;
        bundle_->loadAsset("assets/fx/particle.shader");  // materials find their shader loaded
        return bundle_->loadAsset<SceneObject>("assets/fx/spark.prefab");
    }
    fs::path dir_;
    std::shared_ptr<AssetBundle> bundle_;
};

// The values an importer sets for a stretched, slow, coloured emitter.
const char* kSpark = R"({"children":[{"name":"spark#12","components":[
 {"type":"ParticleSystem",
  "main.duration":100, "main.loop":false, "main.playOnAwake":false, "main.maxParticles":20,
  "main.startLifetime":[1.5,2.5], "main.startSpeed":[0.0005,0.0015], "main.startDelay":0.25,
  "main.startSize3D":true, "main.startSizeX":[0.02,0.04], "main.startSizeY":[0.02,0.02],
  "main.startRotation3D":true, "main.startRotationX":[0,1.5707964], "main.startRotationZ.multiplier":0.5,
  "main.scalingMode":"Shape", "main.simulationSpace":"World", "main.simulationSpeed":1.5,
  "emission.rateOverTime":0, "emission.bursts":["0 1 0 0.05", "0.5 3"],
  "shape.shapeType":"Rectangle", "shape.randomDirectionAmount":0.5, "shape.scale":[0.2,0.4,0.4],
  "textureSheetAnimation.enabled":true, "textureSheetAnimation.numTilesX":4, "textureSheetAnimation.numTilesY":2,
  "textureSheetAnimation.timeMode":"Lifetime", "textureSheetAnimation.cycleCount":3,
  "textureSheetAnimation.frameOverTime":[0,8],
  "rotationOverLifetime.enabled":true, "rotationOverLifetime.separateAxes":true,
  "rotationOverLifetime.x":1, "rotationOverLifetime.y":-2, "rotationOverLifetime.z":3,
  "sizeOverLifetime.enabled":true, "sizeOverLifetime.separateAxes":true,
  "sizeOverLifetime.x":["0 1", "0.3 2", "1 0.5"], "sizeOverLifetime.y":["0 0.5", "0.3 0.75", "1 1"],
  "forceOverLifetime.enabled":true, "forceOverLifetime.space":"World",
  "forceOverLifetime.x":0.1, "forceOverLifetime.y":-0.2, "forceOverLifetime.z":0,
  "colorOverLifetime.enabled":true,
  "colorOverLifetime.colorKeys":["0 1 0 0", "0.3 0 1 0", "1 0 0 1"],
  "colorOverLifetime.alphaKeys":["0 0", "0.3 1", "1 0.5"]},
 {"type":"ParticleSystemRenderer", "renderMode":"Stretch", "alignment":"Local", "lengthScale":1,
  "pivot":[0,0.5,0], "flip":[1,0,0], "maxParticleSize":5, "material":{"asset":"fx/spark.mat"}, "enabled":false,
  "shadowCastingMode":"Off", "receiveShadows":false}
 ]},
 {"name":"1.5","components":[{"type":"TrailRenderer","time":1.5,"emitting":false,"minVertexDistance":0.2,
   "startWidth":0.5,"endWidth":0,"startColor":[1,0,0,1],"endColor":[1,1,1,0],"autodestruct":true}]},
 {"name":"beam","components":[{"type":"LineRenderer","positions":["0 0 0","3 0 0","6 0 0"],"useWorldSpace":false,
   "loop":true,"startWidth":0.2,"endWidth":0.1,"widthMultiplier":2,"startColor":[0,1,0],"sortingOrder":7}]}
]})";

TEST_F(ParticleTemplateTest, ImporterValuesSurviveThePackerTheBundleAndACopy) {
    SceneObject* tpl = PackAndLoad(kSpark);
    ASSERT_NE(tpl, nullptr);
    // A property name the decoder does not know is reported as a warning, as the next test shows,
    // so zero warnings means that the keys in kSpark were understood.
    EXPECT_EQ(log.count(LogType::Warning), 0u);
    SceneObject* copy = SceneObject::copy(tpl);
    for (SceneObject* root : {tpl, copy}) {
        SCOPED_TRACE(root == tpl ? "template" : "copy");
        // Names are matched as plain text: the # here and the dot in 1.5 below must come through
        // unchanged.
        SceneObject* spark = root->transform()->childByName("spark#12")->sceneObject();
        auto* ps = spark->get<ParticleSystem>();
        ASSERT_NE(ps, nullptr);
        const ParticleMainModule& m = ps->main();
        EXPECT_EQ(m.duration(), 100.0f);
        EXPECT_FALSE(m.loop);
        EXPECT_FALSE(m.playOnAwake);
        EXPECT_EQ(m.maxParticles(), 20);
        // A list of two numbers stands for a range and becomes a two-constants curve; a single
        // number gives a constant.
        EXPECT_EQ(m.startLifetime, ParticleCurve::twoConstants(1.5f, 2.5f));
        EXPECT_EQ(m.startSpeed.mode(), ParticleCurveMode::TwoConstants);
        EXPECT_FLOAT_EQ(m.startSpeed.constantMin(), 0.0005f);
        EXPECT_EQ(m.startDelayMultiplier(), 0.25f);
        EXPECT_TRUE(m.startSize3D);
        EXPECT_EQ(m.startSizeX, ParticleCurve::twoConstants(0.02f, 0.04f));
        EXPECT_TRUE(m.startRotation3D);
        EXPECT_FLOAT_EQ(m.startRotationX.constantMax(), 1.5707964f);
        EXPECT_EQ(m.startRotationZ.multiplier(), 0.5f);
        EXPECT_EQ(m.scalingMode, ParticleScalingMode::Shape);
        EXPECT_EQ(m.simulationSpace, ParticleSimulationSpace::World);
        EXPECT_EQ(m.simulationSpeed(), 1.5f);
        const ParticleEmissionModule& e = ps->emission();
        EXPECT_EQ(e.rateOverTime.evaluate(), 0.0f);
        ASSERT_EQ(e.bursts.size(), 2u);
        // A burst is written as time, count, cycle count and repeat interval. "0 1 0 0.05" has
        // cycle count 0, which repeats without end, every 0.05 s; "0.5 3" leaves out the last two
        // and gets one cycle.
        EXPECT_EQ(e.bursts[0].cycleCount, 0);
        EXPECT_FLOAT_EQ(e.bursts[0].repeatInterval, 0.05f);
        EXPECT_EQ(e.bursts[1].time, 0.5f);
        EXPECT_EQ(e.bursts[1].count.evaluate(), 3.0f);
        EXPECT_EQ(e.bursts[1].cycleCount, 1);
        EXPECT_EQ(ps->shape().shapeType, ParticleShapeType::Rectangle);
        EXPECT_EQ(ps->shape().randomDirectionAmount, 0.5f);
        EXPECT_EQ(ps->shape().scale, Vector3(0.2f, 0.4f, 0.4f));
        const ParticleTextureSheetModule& ts = ps->textureSheetAnimation();
        EXPECT_TRUE(ts.enabled);
        EXPECT_EQ(ts.numTilesX, 4);
        EXPECT_EQ(ts.numTilesY, 2);
        EXPECT_EQ(ts.cycleCount, 3);
        EXPECT_EQ(ts.frameOverTime, ParticleCurve::twoConstants(0, 8));
        EXPECT_TRUE(ps->rotationOverLifetime().separateAxes);
        EXPECT_EQ(ps->rotationOverLifetime().y.evaluate(), -2.0f);
        const ParticleSizeModule& z = ps->sizeOverLifetime();
        EXPECT_TRUE(z.enabled);
        EXPECT_TRUE(z.separateAxes);
        EXPECT_FLOAT_EQ(z.x.evaluate(0.3f), 2.0f);
        // Size keys are written as time and value. 0.65 lies halfway between the keys at 0.3 and
        // 1, so the result is halfway between 0.75 and 1: 0.75 + 0.5 * 0.25 = 0.875.
        EXPECT_FLOAT_EQ(z.y.evaluate(0.65f), 0.875f);
        EXPECT_EQ(ps->forceOverLifetime().space, ParticleSimulationSpace::World);
        EXPECT_FLOAT_EQ(ps->forceOverLifetime().y.evaluate(), -0.2f);
        EXPECT_TRUE(ps->colorOverLifetime().enabled);
        // Colour keys hold time, red, green and blue, alpha keys hold time and alpha. Both lists
        // feed one gradient, so time 0.3 gives green with alpha 1 and time 1 gives blue with alpha
        // 0.5.
        EXPECT_EQ(ps->colorOverLifetime().color.evaluate(0.3f), Color(0, 1, 0, 1));
        EXPECT_EQ(ps->colorOverLifetime().color.evaluate(1), Color(0, 0, 1, 0.5f));
        EXPECT_TRUE(ps->isStopped());

        auto* pr = spark->get<ParticleSystemRenderer>();
        ASSERT_NE(pr, nullptr);
        EXPECT_EQ(pr->renderMode, ParticleRenderMode::Stretch);
        EXPECT_EQ(pr->alignment, ParticleRenderSpace::Local);
        EXPECT_EQ(pr->lengthScale, 1.0f);
        EXPECT_EQ(pr->pivot, Vector3(0, 0.5f, 0));
        EXPECT_EQ(pr->flip, Vector3(1, 0, 0));
        EXPECT_EQ(pr->maxParticleSize, 5.0f);
        EXPECT_FALSE(pr->enabled());
        EXPECT_EQ(pr->shadowCastingMode(), ShadowCastingMode::Off);
        EXPECT_FALSE(pr->receiveShadows());
        // The material is named by its source path, and the queue 3712 from spark.mat shows that
        // the reference led to that material.
        ASSERT_NE(pr->sharedMaterial(), nullptr);
        EXPECT_EQ(pr->sharedMaterial()->renderQueue(), 3712);

        auto* trail = root->transform()->childByName("1.5")->sceneObject()->get<TrailRenderer>();
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->time(), 1.5f);
        EXPECT_FALSE(trail->emitting());
        EXPECT_EQ(trail->minVertexDistance, 0.2f);
        EXPECT_EQ(trail->startWidth, 0.5f);
        EXPECT_EQ(trail->endColor, Color(1, 1, 1, 0));
        EXPECT_TRUE(trail->autodestruct);

        auto* line = root->transform()->childByName("beam")->sceneObject()->get<LineRenderer>();
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->positionCount(), 3);
        EXPECT_EQ(line->getPosition(2), Vector3(6, 0, 0));
        EXPECT_FALSE(line->useWorldSpace);
        EXPECT_TRUE(line->loop);
        EXPECT_EQ(line->widthMultiplier, 2.0f);
        // The source gives three numbers; the missing alpha becomes 1.
        EXPECT_EQ(line->startColor, Color(0, 1, 0, 1));
        EXPECT_EQ(line->sortingOrder(), 7);
    }
}

// One faulty property does not stop the rest of the template from loading: the objects and
// components still exist, and a bad value leaves its field at the default.
TEST_F(ParticleTemplateTest, BadParticleValuesAreReportedAndDefaultsKept) {
    SceneObject* tpl = PackAndLoad(R"({"components":[
     {"type":"ParticleSystem", "main.startLifetime":[1,2,3], "main.startSpeed":"fast", "main.duraton":3,
      "emission.bursts":["0", "0 x"], "sizeOverLifetime.size":["0 1", "bad"], "main.scalingMode":"World",
      "colorOverLifetime.colorKeys":["0 1 1"], "main.maxParticles":-1},
     {"type":"LineRenderer","positions":["0 0"]}],
     "children":[{"name":"c","components":[{"type":"ParticleSystem","emission.bursts":["0 1 -2"]}]}]})");
    ASSERT_NE(tpl, nullptr);
    auto* ps = tpl->get<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->main().startLifetime.evaluate(), 5.0f);
    EXPECT_EQ(ps->main().startSpeed.evaluate(), 5.0f);
    EXPECT_TRUE(ps->emission().bursts.empty());  // the list is refused as a whole
    // The default size curve has two keys. Had the good entry "0 1" been kept without "bad", there
    // would be one.
    EXPECT_EQ(ps->sizeOverLifetime().size.keys().size(), 2u);
    // World is a valid simulation space, as kSpark shows, but not a scaling mode.
    EXPECT_EQ(ps->main().scalingMode, ParticleScalingMode::Local);
    EXPECT_TRUE(ps->colorOverLifetime().color.colorKeys().empty());
    EXPECT_EQ(ps->main().maxParticles(), 1000);
    EXPECT_EQ(tpl->get<LineRenderer>()->positionCount(), 0);
    auto* child = tpl->transform()->child(0)->sceneObject()->get<ParticleSystem>();
    ASSERT_EQ(child->emission().bursts.size(), 1u);
    // A bad cycle count is treated more gently than a malformed entry: "0 1 -2" keeps its burst,
    // and only the -2 is replaced by 1.
    EXPECT_EQ(child->emission().bursts[0].cycleCount, 1);
    for (const char* part :
         {"main.startLifetime needs 1 or 2 numbers", "\"main.startSpeed\" must be", "\"main.duraton\"",
          "emission.bursts entry 0", "sizeOverLifetime.size entry 1", "main.scalingMode \"World\"",
          "colorOverLifetime.colorKeys entry 0", "LineRenderer positions entry 0", "cycle count -2"})
        EXPECT_TRUE(log.contains(LogType::Warning, part)) << part;
    // The -1 reads well as a number and is refused for its value, which is logged as an error, not
    // a warning.
    EXPECT_TRUE(log.contains(LogType::Error, "maximum -1"));
}

}  // namespace
