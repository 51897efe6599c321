// Particle emitters: one stopped particle system per emitter on its bone, with every emitter
// setting mapped onto the particle modules and the renderer, a particle or refraction material and
// the emit switch keyed by the bone's visibility keys.
#include <cmath>
#include <limits>

#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "model_runtime/CVornEffectManagerParticle.h"
#include "model_runtime/DisplayPart.h"
#include "tests/model_import/BuilderFixture.h"

namespace {

using namespace ImportTest;
using XFILE::Reader::CZivuRParticleEmitter;

// Each test describes emitters in memory, sends them through Import and the prefab builder, then
// looks the built objects up by name and compares modules, renderer and material with worked
// values. Control runs through Build, where the parsed records and the skeleton can still be
// altered before the builder reads them. The tables and expectations therefore double as a record
// of the mapping: lengths shrink, angles become radians, some axes change sign and zero bounds
// fall back to defaults. Lookups work by name after Build, so each emitter in one model needs a
// name of its own.
constexpr float kDeg = 3.1415927f / 180.0f;

// The mode is part of the check: a range whose two bounds are equal must still be TwoConstants, as
// with the plain start size of 0.04 to 0.04. The tolerance is absolute, which suits the small
// values used here, such as 0.00005. From magnitude 1 upward neighbouring floats lie more than
// 1e-7 apart, so the comparison there is in effect exact.
void ExpectBetween(const ParticleCurve& c, float lo, float hi, const char* what) {
    EXPECT_EQ(c.mode(), ParticleCurveMode::TwoConstants) << what;
    EXPECT_NEAR(c.constantMin(), lo, 1e-7f) << what;
    EXPECT_NEAR(c.constantMax(), hi, 1e-7f) << what;
}
// Reads the value through constantMin, so a Constant curve is expected to keep its single value
// there.
void ExpectConstant(const ParticleCurve& c, float v, const char* what) {
    EXPECT_EQ(c.mode(), ParticleCurveMode::Constant) << what;
    EXPECT_NEAR(c.constantMin(), v, 1e-7f) << what;
}
// Checks keys in order, time and value both. The comparison is relative (a few float steps),
// unlike the absolute tolerance of the two constant helpers.
void ExpectKeys(const ParticleCurve& c, std::vector<CurveKey> keys, const char* what) {
    EXPECT_EQ(c.mode(), ParticleCurveMode::Curve) << what;
    // A size mismatch must leave the helper here, since the loop indexes both lists. ASSERT
    // returns from this function only, so the calling test goes on with its later checks.
    ASSERT_EQ(c.keys().size(), keys.size()) << what;
    for (size_t k = 0; k < keys.size(); ++k) {
        EXPECT_FLOAT_EQ(c.keys()[k].time, keys[k].time) << what << " key " << k;
        EXPECT_FLOAT_EQ(c.keys()[k].value, keys[k].value) << what << " key " << k;
    }
}

// A plain emitter on bone 1: texture 0, 1 second, 10 per second.
X2Writer::Particle Emitter(const std::string& name) {
    X2Writer::Particle p;
    // Tests find the built object by this name, and the render queue offset is parsed from it too,
    // so a '#' or '.' in a name changes the material.
    p.name = name;
    p.parentBone = 1;
    // Speed 2 with variation 10 means plus or minus 10 percent, scaled by 0.01: 2 * 0.9 * 0.01 =
    // 0.018 up to 2 * 1.1 * 0.01 = 0.022.
    p.speed = 2;
    p.variation = 10;
    p.lifeSpan = 1;
    p.emissionRate = 10;
    p.width = 50;
    p.height = 100;
    // The middle key of the size and colour curves sits at this fraction of the life, between the
    // first key at 0 and the last at 1.
    p.middleTime = 0.5f;
    p.scaling = {1, 2, 3};
    // Three RGB triples in a row for start, middle and end: red, green, blue. The alphas follow
    // the same three moments.
    p.colors = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    p.alphas = {0, 1, 0};
    p.planeNormal = {0, 0, 1};
    p.planeY = {0, 1, 0};
    return p;
}

// Fixture that turns a list of emitter descriptions into built scene objects. Call Build first;
// System and Mat only look up what it made.
class ParticleBuilderTest : public BuilderTest {
protected:
    // The emitters on a two-bone chain of 6 frames; `tweak` may change the parsed records first.
    void Build(const std::vector<X2Writer::Particle>& ps,
               std::function<void(CZivuRParticleEmitter&)> tweak = {}) {
        X2Writer::Model m;
        m.skinnedMesh = false;
        m.textures = {"spark.tga", "bump.tga"};
        AddChain(m, 2, 6);
        m.particles = ps;
        // Import has to come before both hooks, because they edit the parsed data it produces and
        // not the writer's description.
        Import(m);
        // Runs for every emitter of the model, so a tweak meant for one of them has to test the
        // record's name itself.
        if (tweak)
            for (auto& e : mdx->m_particleEmitters->vectorParticleEmitter) tweak(e);
        // The last chance to change the skeleton, for example a bone's visibility keys, before the
        // builder reads it.
        if (before) before();
        Engine_::XVornCreateParticlePrefab(mdx, set.get(), root);
    }
    // A missing object is recorded as a failure and answered with null, so callers that
    // dereference the result rely on the emitter having been built.
    ParticleSystem* System(const std::string& name) {
        SceneObject* obj = Find(name);
        EXPECT_NE(obj, nullptr) << name;
        return obj ? obj->get<ParticleSystem>() : nullptr;
    }
    // The object and its renderer must exist. A null material is a legitimate answer, though: an
    // emitter without a texture keeps its system but gets no material.
    Material* Mat(const std::string& name) {
        return Find(name)->get<ParticleSystemRenderer>()->sharedMaterial();
    }
    // Must be assigned before Build is called. It runs after the import, so a lambda stored here
    // may use mdx although the model does not exist yet at the time of assignment.
    std::function<void()> before;
};

TEST_F(ParticleBuilderTest, RenderQueueOffsetComesFromTheName) {
    // The base queue is 3700 and the number after the separator is added: "spark#12" gives 3712.
    // Leading digits suffice ("3a" counts as 3), a sign is accepted ("#-4" gives 3696), and in
    // "a.b#-4" the text after the '.' is not what counts. Text without a number, or a number too
    // large for an int, adds 0.
    struct Case {
        const char* name;
        int queue;
    } cases[] = {{"spark#12", 3712}, {"spark.3a", 3703}, {"spark.a", 3700},  {"spark", 3700},
                 {"spark#x", 3700},  {"a.b#-4", 3696},   {"spark.77", 3777}, {"spark.99999999999", 3700}};
    std::vector<X2Writer::Particle> ps;
    for (const Case& c : cases) ps.push_back(Emitter(c.name));
    Build(ps);
    for (const Case& c : cases) {
        Material* mat = Mat(c.name);
        ASSERT_NE(mat, nullptr) << c.name;
        EXPECT_EQ(mat->renderQueue(), c.queue) << c.name;
    }
    // Each emitter's material counts as one use of the shared texture, so eight emitters on
    // texture 0 leave a count of eight.
    EXPECT_EQ(set->TextureNode(0)->iUsed, int(std::size(cases)));
}

TEST_F(ParticleBuilderTest, EmissionFollowsTheRate) {
    // Rates up to 30 become a burst of one particle repeated without end every 1/rate seconds: 20
    // gives 0.05. Above 30 the continuous rate is used, capped at 500. The particle limit is rate
    // times life and ignores that cap, so 800 per second for 1 second still allows 800. A squirt
    // fires rate times life particles at once, 10 * 2 = 20, and does not loop.
    struct Case {
        const char* name;
        float rate, life;
        bool squirt;
        float rateOverTime;
        float burstCount;  // 0: no burst
        int cycles;
        float interval;
        bool loop;
        int maxParticles;
    } cases[] = {
        {"slow", 20, 1, false, 0, 1, 0, 0.05f, true, 20},
        {"fast", 800, 1, false, 500, 0, 0, 0, true, 800},
        {"brisk", 31, 2, false, 31, 0, 0, 0, true, 62},
        {"thirty", 30, 1, false, 0, 1, 0, 1 / 30.0f, true, 30},
        {"squirt", 10, 2, true, 0, 20, 1, 0.01f, false, 20},
        {"still", 0, 1, false, 0, 1, 0, std::numeric_limits<float>::infinity(), true, 0},
        {"seventy", 10, 0.7f, false, 0, 1, 0, 0.1f, true, 7},
    };
    std::vector<X2Writer::Particle> ps;
    for (const Case& c : cases) {
        auto p = Emitter(c.name);
        p.emissionRate = c.rate;
        p.lifeSpan = c.life;
        // This flag bit alone turns the emitter into a one-shot squirt; the other cases leave the
        // flags at their default.
        if (c.squirt) p.flags = 0x2000;
        ps.push_back(p);
    }
    Build(ps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* sys = System(c.name);
        ASSERT_NE(sys, nullptr);
        EXPECT_TRUE(sys->emission().enabled);
        ExpectConstant(sys->emission().rateOverTime, c.rateOverTime, "rate over time");
        // A count of 0 in the table marks the continuous cases, where a burst left over beside the
        // rate would emit particles twice.
        if (c.burstCount == 0) {
            EXPECT_TRUE(sys->emission().bursts.empty());
        } else {
            ASSERT_EQ(sys->emission().bursts.size(), 1u);
            const ParticleBurst& b = sys->emission().bursts[0];
            EXPECT_EQ(b.time, 0.0f);
            ExpectConstant(b.count, c.burstCount, "burst count");
            EXPECT_EQ(b.cycleCount, c.cycles);
            // A cycle count of 0 means endless repetition, so only then does the interval matter;
            // the squirt's table value is not compared. For "still" the expected interval is 1/0,
            // infinity, and the float comparison accepts two equal infinities.
            if (c.cycles == 0) EXPECT_FLOAT_EQ(b.repeatInterval, c.interval);
        }
        EXPECT_EQ(sys->main().loop, c.loop);
        // "seventy" guards the rounding: 0.7f lies slightly below 0.7, so a product taken in
        // double and truncated would give 6, while the limit must be 7.
        EXPECT_EQ(sys->main().maxParticles(), c.maxParticles);
        auto* track = Find(c.name)->get<CVornEffectManagerParticle>();
        EXPECT_EQ(track->_activite->Squirt, c.squirt);
        // The runtime component keeps the file's own rate, not the capped one: "fast" stores 800
        // although its module emits 500.
        EXPECT_EQ(track->_activite->EmissionRate, int(c.rate));
    }
}

TEST_F(ParticleBuilderTest, StartSpeedLifetimeAndSize) {
    auto still = Emitter("still");
    // Zero speed is not passed on as zero: a base of 0.0001 takes its place, and the 50 percent
    // variation still applies, giving 0.00005 to 0.00015.
    still.speed = 0;
    still.variation = 50;
    auto scaled = Emitter("scaled");
    // The random scale multiplies the base size: 0.04 * 0.5 = 0.02 and 0.04 * 1.5 = 0.06.
    scaled.randomScale = 1;
    scaled.randomScaleBegin = 0.5f;
    scaled.randomScaleEnd = 1.5f;
    auto halfScaled = Emitter("halfScaled");
    halfScaled.randomScale = 1;
    halfScaled.randomScaleBegin = 0;
    halfScaled.randomScaleEnd = 1.5f;
    auto stretched = Emitter("stretched");
    // This part bit switches to separate size axes. The random range then applies to x alone, 0.02
    // * 0.5 to 0.02 * 1.5, while y stays at 0.02.
    stretched.part = 0x10000;
    stretched.randomScale = 1;
    stretched.randomScaleBegin = 0.5f;
    stretched.randomScaleEnd = 1.5f;
    Build({Emitter("plain"), still, scaled, halfScaled, stretched}, [](CZivuRParticleEmitter& e) {
        // A starts-with test, case-sensitive and anchored at position 0, so "halfScaled" is not
        // caught by "scaled".
        if (e.m_data.setting.szName.rfind("scaled", 0) == 0) {
            e.m_data.bParticalLifeRandom = 0x100;  // only the low byte counts
        } else if (e.m_data.setting.szName.rfind("stretched", 0) == 0) {
            e.m_data.bParticalLifeRandom = 1;
            e.m_data.fParticalLifeRandomBegin = 0.5f;
            e.m_data.fParticalLifeRandomEnd = 2;
        }
    });
    ParticleMainModule& plain = System("plain")->main();
    ExpectBetween(plain.startSpeed, 0.018f, 0.022f, "plain speed");
    ExpectConstant(plain.startLifetime, 1, "plain lifetime");
    EXPECT_FALSE(plain.startSize3D);
    ExpectBetween(plain.startSize, 0.04f, 0.04f, "plain size");
    EXPECT_FLOAT_EQ(plain.duration(), 100);
    EXPECT_FALSE(plain.playOnAwake);
    EXPECT_EQ(plain.scalingMode, ParticleScalingMode::Shape);
    EXPECT_EQ(plain.simulationSpace, ParticleSimulationSpace::World);

    ExpectBetween(System("still")->main().startSpeed, 0.00005f, 0.00015f, "still speed");
    ExpectBetween(System("scaled")->main().startSize, 0.02f, 0.06f, "scaled size");
    ExpectConstant(System("scaled")->main().startLifetime, 1, "scaled lifetime");
    ExpectBetween(System("halfScaled")->main().startSize, 0.04f, 0.04f, "a zero bound counts as no range");

    ParticleMainModule& st = System("stretched")->main();
    EXPECT_TRUE(st.startSize3D);
    ExpectBetween(st.startSizeX, 0.01f, 0.03f, "stretched x");
    ExpectBetween(st.startSizeY, 0.02f, 0.02f, "stretched y");
    ExpectBetween(st.startLifetime, 0.5f, 2, "stretched lifetime");
}

TEST_F(ParticleBuilderTest, StartRotationsAndTurningSpeeds) {
    // The min/max list holds pairs per axis. An axis whose pair is equal, here y with 0 and 0,
    // takes the default 0 and not the 30 degrees of rotateVec, because the random switch sets the
    // fixed rotation aside.
    auto ranged = Emitter("ranged");
    ranged.randomRotateVec = 1;
    ranged.rotateVecMinMax = {-90, 90, 0, 0, 10, 20};  // x, y (no range), z
    ranged.rotateVec = {30, 30, 30};
    auto speedsOnly = Emitter("speedsOnly");
    // With this switch on, the fixed start rotation of 30 degrees is dropped as well, and the
    // turning speed comes from the fixed rotateVel, not from the range. The y speed changes sign,
    // 2 to -2, and the speeds are not converted to radians.
    speedsOnly.randomRotateVel = 1;  // the file gives only a turning-speed range
    speedsOnly.rotateVelMinMax = {-4, 4, -5, 5, -6, 6};
    speedsOnly.rotateVec = {30, 30, 30};
    speedsOnly.rotateVel = {1, 2, 3};
    auto fixed = Emitter("fixed");
    // Without a random switch the fixed angles go straight to radians. Unlike the turning speed,
    // the y start angle keeps its sign.
    fixed.rotateVec = {90, -180, 45};
    Build({ranged, speedsOnly, fixed});

    ParticleMainModule& r = System("ranged")->main();
    EXPECT_TRUE(r.startRotation3D);
    ExpectBetween(r.startRotationX, -90 * kDeg, 90 * kDeg, "ranged x");
    ExpectConstant(r.startRotationY, 0, "ranged y keeps the default");
    ExpectBetween(r.startRotationZ, 10 * kDeg, 20 * kDeg, "ranged z");

    ParticleSystem* s = System("speedsOnly");
    for (const ParticleCurve* c :
         {&s->main().startRotationX, &s->main().startRotationY, &s->main().startRotationZ})
        ExpectConstant(*c, 0, "no random start rotation");
    const ParticleRotationModule& turn = s->rotationOverLifetime();
    EXPECT_TRUE(turn.enabled);
    EXPECT_TRUE(turn.separateAxes);
    ExpectConstant(turn.x, 1, "turn x");
    ExpectConstant(turn.y, -2, "turn y");
    ExpectConstant(turn.z, 3, "turn z");

    ParticleMainModule& f = System("fixed")->main();
    ExpectConstant(f.startRotationX, 90 * kDeg, "fixed x");
    ExpectConstant(f.startRotationY, -180 * kDeg, "fixed y");
    ExpectConstant(f.startRotationZ, 45 * kDeg, "fixed z");
}

TEST_F(ParticleBuilderTest, RendererModes) {
    // The cases fix the precedence. Flag bit 19 or 26 gives a horizontal quad in local space, and
    // bit 19 wins over part bit 0x10000, as "xyQuad" shows. Part bit 0x10000 gives the stretched
    // mode and wins over 0x8000, so "stretched" has no flip. Bit 0x8000 alone leaves a billboard
    // flipped in x.
    struct Case {
        const char* name;
        uint32_t flags, part;
        ParticleRenderMode mode;
        ParticleRenderSpace alignment;
        float lengthScale;
        Vector3 pivot, flip;
    } cases[] = {
        {"plain", 0, 0, ParticleRenderMode::Billboard, ParticleRenderSpace::View, 2, {}, {}},
        {"xyQuad",
         1u << 19,
         0x10000,
         ParticleRenderMode::HorizontalBillboard,
         ParticleRenderSpace::Local,
         2,
         {},
         {}},
        {"xyzQuad",
         1u << 26,
         0,
         ParticleRenderMode::HorizontalBillboard,
         ParticleRenderSpace::Local,
         2,
         {},
         {}},
        {"stretched",
         0,
         0x10000 | 0x8000,
         ParticleRenderMode::Stretch,
         ParticleRenderSpace::View,
         1,
         {0, 0.5f, 0},
         {}},
        {"head", 0, 0x8000, ParticleRenderMode::Billboard, ParticleRenderSpace::View, 2, {}, {1, 0, 0}},
    };
    std::vector<X2Writer::Particle> ps;
    for (const Case& c : cases) {
        auto p = Emitter(c.name);
        p.flags = c.flags;
        p.part = c.part;
        ps.push_back(p);
    }
    Build(ps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = Find(c.name)->get<ParticleSystemRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->renderMode, c.mode);
        EXPECT_EQ(r->alignment, c.alignment);
        EXPECT_FLOAT_EQ(r->lengthScale, c.lengthScale);
        EXPECT_EQ(r->pivot, c.pivot);
        EXPECT_EQ(r->flip, c.flip);
        EXPECT_FLOAT_EQ(r->maxParticleSize, 5);
    }
}

TEST_F(ParticleBuilderTest, ParticleAndRefractionMaterials) {
    auto add = Emitter("add");
    add.blendMode = 0x40000 | 0x100000;
    add.part = 0x10000;
    auto last = Emitter("last#2");
    auto floor = Emitter("floor#5");
    auto bare = Emitter("bare");
    bare.textureId = -1;
    auto glass = Emitter("glass");
    // These settings are put on the parsed records, so the names are decoded first and compared in
    // full, queue suffix included.
    Build({add, last, floor, bare, glass}, [](CZivuRParticleEmitter& e) {
        const std::string name = XFILE::CVornPrefabManagerEngine::DecodeName(e.m_data.setting.szName);
        if (name == "last#2") e.m_RenderOrder = XFILE::Reader::ERENDERORDER_4;
        if (name == "floor#5") e.m_GeometryType = XFILE::Reader::EGEOMETRYTYPE_ONFLOOR;
        if (name == "glass") {
            e.m_data.dwDataChunkAddr = 64;  // a table container's extension record
            e.m_MaterialType = XFILE::Reader::EMATERIALTYPE_REFRACTION;
            e.m_dataex.dwFlag = 1;
            e.m_dataex.nPartBumpMapTextureID = 1;
            e.m_dataex.fBumpMapFactor = 0.25f;
        }
    });
    Material* a = Mat("add");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shader()->name(), "Kor/particles");
    EXPECT_EQ(a->getInt("_ZWrite"), 0);
    EXPECT_EQ(a->getInt("_SrcBlend"), 5);
    EXPECT_EQ(a->getInt("_DstBlend"), 1);
    EXPECT_FLOAT_EQ(a->getFloat("_Angle"), 1.5f);
    EXPECT_FLOAT_EQ(a->getFloat("_Model2X"), 1);
    EXPECT_EQ(a->mainTexture(), Tex(0));
    EXPECT_EQ(a->renderQueue(), 3700);
    // Presence is checked separately from the values, since a getter's 0 would not show by itself
    // that _ZWrite was set, and _ZTest has no value check for this material.
    for (const char* p : {"_ZWrite", "_SrcBlend", "_DstBlend", "_Angle", "_Model2X", "_MainTex", "_ZTest"})
        EXPECT_TRUE(a->hasProperty(p)) << p;

    Material* l = Mat("last#2");
    // The name's offset is added to whichever base the emitter's order or geometry selects: 4100 +
    // 2 here, 2100 + 5 for the floor emitter.
    EXPECT_EQ(l->renderQueue(), 4102);
    EXPECT_EQ(l->getInt("_DstBlend"), 10);
    EXPECT_FLOAT_EQ(l->getFloat("_Angle"), 0);
    EXPECT_FLOAT_EQ(l->getFloat("_Model2X"), 0);
    EXPECT_EQ(l->getInt("_ZTest"), 0);
    Material* f = Mat("floor#5");
    EXPECT_EQ(f->renderQueue(), 2105);
    EXPECT_EQ(f->getInt("_ZTest"), 8);

    // No texture: said, and the system stays without a material.
    EXPECT_NE(System("bare"), nullptr);
    EXPECT_EQ(Mat("bare"), nullptr);
    // The count covers the whole build, so the other four emitters, the refraction one among them,
    // must not log an error.
    EXPECT_EQ(log.count(LogType::Error), 1u);
    EXPECT_TRUE(log.contains(LogType::Error, "Texture Error!"));

    Material* g = Mat("glass");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->shader()->name(), "Kor/bbrd/refraction");
    // The refraction material takes its picture from the extension record's bump texture, index 1,
    // and leaves the main texture empty even though the emitter names texture 0. The factor is
    // scaled by 100: 0.25 becomes 25.
    EXPECT_EQ(g->mainTexture(), nullptr);
    EXPECT_EQ(g->getColor("_diffusecolor"), Color(0.75f, 0.75f, 0.75f, 0));
    EXPECT_EQ(g->renderQueue(), 4500);
    EXPECT_EQ(g->getTexture("_refraction_tex"), Tex(1));
    EXPECT_FLOAT_EQ(g->getFloat("_refraction"), 25);
}

TEST_F(ParticleBuilderTest, SheetShapeSizeForceAndColourModules) {
    auto sheet = Emitter("sheet");
    // Columns become tiles in x and rows tiles in y, so the two swap places relative to the order
    // here. Random frames choose from 0 up to the tile count, 4 * 2 = 8.
    sheet.rows = 4;
    sheet.cols = 2;
    sheet.numLoop = 3;
    sheet.flags = 0x2000000;  // random frames
    // A cone of 45 degrees gives a random direction amount of 0.5. Gravity 50 becomes a force of
    // -0.5 along y: scaled by 0.01 and pointing down.
    sheet.coneAngle = 45;
    sheet.gravity = 50;
    auto tail = Emitter("tail");
    tail.part = 0x10000;
    // The y curve starts at 0.2 and ends at the tail length 1. Its middle key lies one second into
    // the two-second life, where speed 0.01 has added 0.6, giving 0.8, still below the length that
    // caps it.
    tail.tailStartLength = 0.2f;
    tail.tailLength = 1;
    tail.tailSpeed = 0.01f;
    tail.lifeSpan = 2;
    tail.flags = 1u << 18;
    auto back = Emitter("back");
    back.part = 0x10000;
    // The sign only picks the direction; the curve starts at the absolute value 0.5. After one
    // second speed 0.001 has taken off 0.06, giving 0.44, which stays above the floor of 0.25. The
    // last key is the length itself, not the 0.38 that the same slope would reach.
    back.tailStartLength = -0.5f;
    back.tailLength = 0.25f;
    back.tailSpeed = 0.001f;
    back.lifeSpan = 2;
    Build({sheet, tail, back, Emitter("plain")}, [](CZivuRParticleEmitter& e) {
        if (XFILE::CVornPrefabManagerEngine::DecodeName(e.m_data.setting.szName) == "tail") {
            // The record's own x and y gravity map to the engine's x and z, each negated and
            // scaled by 0.01: 10 becomes -0.1 and -20 becomes 0.2.
            e.m_data.fGravity_X = 10;
            e.m_data.fGravity_Y = -20;
        }
    });

    ParticleSystem* s = System("sheet");
    const ParticleTextureSheetModule& ts = s->textureSheetAnimation();
    EXPECT_TRUE(ts.enabled);
    EXPECT_EQ(ts.numTilesX, 2);
    EXPECT_EQ(ts.numTilesY, 4);
    EXPECT_EQ(ts.cycleCount, 3);
    EXPECT_EQ(ts.timeMode, ParticleAnimationTimeMode::Lifetime);
    ExpectBetween(ts.frameOverTime, 0, 8, "random frame");
    EXPECT_EQ(s->shape().shapeType, ParticleShapeType::Rectangle);
    EXPECT_FLOAT_EQ(s->shape().randomDirectionAmount, 0.5f);
    EXPECT_EQ(s->shape().scale, Vector3(1, 2, 2));
    EXPECT_TRUE(s->forceOverLifetime().enabled);
    EXPECT_EQ(s->forceOverLifetime().space, ParticleSimulationSpace::World);
    ExpectConstant(s->forceOverLifetime().y, -0.5f, "gravity");
    ExpectConstant(s->forceOverLifetime().x, 0, "gravity x");
    EXPECT_TRUE(s->sizeOverLifetime().enabled);
    EXPECT_FALSE(s->sizeOverLifetime().separateAxes);
    ExpectKeys(s->sizeOverLifetime().size, {{0, 1}, {0.5f, 2}, {1, 3}}, "size");
    const Gradient& g = s->colorOverLifetime().color;
    EXPECT_TRUE(s->colorOverLifetime().enabled);
    ASSERT_EQ(g.colorKeys().size(), 3u);
    EXPECT_EQ(g.colorKeys()[0].color, Color(1, 0, 0));
    EXPECT_EQ(g.colorKeys()[1].color, Color(0, 1, 0));
    EXPECT_FLOAT_EQ(g.colorKeys()[1].time, 0.5f);
    EXPECT_EQ(g.colorKeys()[2].color, Color(0, 0, 1));
    ASSERT_EQ(g.alphaKeys().size(), 3u);
    EXPECT_FLOAT_EQ(g.alphaKeys()[1].alpha, 1);
    EXPECT_FLOAT_EQ(g.alphaKeys()[2].alpha, 0);

    // The tail grows toward its length (min rule).
    ParticleSystem* t = System("tail");
    EXPECT_TRUE(t->sizeOverLifetime().separateAxes);
    ExpectKeys(t->sizeOverLifetime().x, {{0, 1}, {0.5f, 2}, {1, 3}}, "tail x");
    ExpectKeys(t->sizeOverLifetime().y, {{0, 0.2f}, {0.5f, 0.8f}, {1, 1}}, "tail y");
    ExpectBetween(t->main().startSpeed, 0.018f, 0.022f, "tail speed");
    ExpectConstant(t->forceOverLifetime().x, -0.1f, "gravity x");
    ExpectConstant(t->forceOverLifetime().z, 0.2f, "gravity z");
    // Flag bit 18 moves the simulation into local space; the plain emitter of the earlier test,
    // without it, stays in world space.
    EXPECT_EQ(t->main().simulationSpace, ParticleSimulationSpace::Local);
    EXPECT_FALSE(t->textureSheetAnimation().enabled);

    // A tail starting behind: the particles fly backwards and the tail shrinks (max rule).
    ParticleSystem* b = System("back");
    // Negating the speed range also swaps its bounds, so the minimum remains the smaller number.
    ExpectBetween(b->main().startSpeed, -0.022f, -0.018f, "backwards speed");
    ExpectKeys(b->sizeOverLifetime().y, {{0, 0.5f}, {0.5f, 0.44f}, {1, 0.25f}}, "back y");

    EXPECT_FALSE(System("plain")->forceOverLifetime().enabled);
}

TEST_F(ParticleBuilderTest, EmitSwitchPlacementAndStoppedSystems) {
    auto p = Emitter("spark_hide");
    p.pivot = {50, 100, 0};
    p.planeNormal = {1, 0, 0};  // along -x once mirrored
    p.planeY = {0, 0, 1};
    auto shortKeys = Emitter("short");
    before = [&] {
        // One key per frame for bone 1, while bone 0 is left with none, so the emitter on the root
        // takes the path for bones without keys.
        mdx->m_skeleton->lisBone[1].m_data.pVisiblesFlagOfs = {1, 0, 0, 1, 1, 1};
        mdx->m_skeleton->lisBone[0].m_data.pVisiblesFlagOfs.clear();
    };
    Build({p, shortKeys, [] {
               auto q = Emitter("onRoot");
               q.parentBone = 0;
               return q;
           }()});
    SceneObject* obj = Find("spark_hide");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->transform()->parent(), set->boneTrans[1].get());
    EXPECT_EQ(obj->transform()->position(), Vector3(-1, 2, 0));
    // Directions are compared by distance, because they are read back from a rotation and carry
    // rounding error.
    EXPECT_LT((obj->transform()->forward() - Vector3(-1, 0, 0)).magnitude(), 1e-5f);
    EXPECT_LT((obj->transform()->up() - Vector3(0, 0, 1)).magnitude(), 1e-5f);

    auto* owner = obj->get<CVornEffectManagerParticle>();
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(owner->_activite.has_value());
    EXPECT_EQ(owner->_activite->bVisible, (std::vector<bool>{true, false, false, true, true, true}));
    EXPECT_TRUE(owner->_activite->bActive);
    EXPECT_EQ(owner->_activite->BaseScale, Vector3(1, 1, 1));
    EXPECT_EQ(obj->get<DisplayPart>()->_Type, DisplayPart::PARTICLE);
    // The emitter "short" sits on the same bone with the same keys and keeps its renderer enabled,
    // so the visibility keys are not what switches this one off.
    EXPECT_FALSE(obj->get<ParticleSystemRenderer>()->enabled());
    EXPECT_TRUE(obj->get<ParticleSystem>()->isStopped());

    // A bone without keys emits on every frame of the timeline (bone 0's key count).
    auto* onRoot = Find("onRoot")->get<CVornEffectManagerParticle>();
    EXPECT_EQ(onRoot->_activite->bVisible, std::vector<bool>(6, true));
    EXPECT_TRUE(Find("onRoot")->get<ParticleSystem>()->isStopped());
    EXPECT_TRUE(Find("short")->get<ParticleSystemRenderer>()->enabled());
}

TEST_F(ParticleBuilderTest, FewerVisibilityKeysThanFramesKeepTheLastKey) {
    // Two keys for six frames: frames 0 and 1 read their own keys, and frames 2 to 5 repeat the
    // last one, 0. This differs from an empty list, which means visible throughout.
    before = [&] { mdx->m_skeleton->lisBone[1].m_data.pVisiblesFlagOfs = {1, 0}; };
    Build({Emitter("spark")});
    EXPECT_EQ(Find("spark")->get<CVornEffectManagerParticle>()->_activite->bVisible,
              (std::vector<bool>{true, false, false, false, false, false}));
}

TEST_F(ParticleBuilderTest, EmittersWithoutABoneAreLeftOut) {
    auto none = Emitter("none");
    none.parentBone = -1;
    auto lost = Emitter("lost");
    // The chain has two bones, so index 9 is out of range.
    lost.parentBone = 9;
    Build({none, lost, Emitter("kept")});
    EXPECT_EQ(Find("none"), nullptr);
    EXPECT_EQ(Find("lost"), nullptr);
    EXPECT_NE(Find("kept"), nullptr);
    // Exactly one error: a parent of -1 is skipped silently, and only the index that points past
    // the skeleton is reported.
    EXPECT_EQ(log.count(LogType::Error), 1u);
    EXPECT_TRUE(log.contains(LogType::Error, "particle emitter \"lost\""));
    // Nothing was left outside the model.
    EXPECT_EQ(SceneObject::find("none"), nullptr);
    EXPECT_EQ(SceneObject::find("lost"), nullptr);
}

}  // namespace
