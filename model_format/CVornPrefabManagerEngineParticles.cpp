// Particle emitters: one stopped particle system per emitter on its parent bone, every emitter
// setting mapped onto the particle modules, a particle or refraction material, and the emit switch
// keyed by the bone's visibility keys.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Logger.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/SceneObject.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/CVornPrefabManagerEngineMaterialSupport.h"
#include "model_format/SafeNumeric.h"
#include "model_runtime/CVornEffectManagerParticle.h"
#include "model_runtime/DisplayPart.h"

namespace XFILE {

namespace {

using namespace ImportMaterial;
using Reader::CZivuRParticleEmitter;
using Reader::XPARTICLEEMITTERDATASETTINGEX;

constexpr float kPi = 3.1415927f;
// Applied to particle sizes and the emitter shape; start speeds and gravity are divided by 100
// instead.
constexpr float s = CVornPrefabManagerEngine::scalemodel;

constexpr uint32_t kSquirtFlag = 0x2000;
constexpr uint32_t kStretchedPart = 0x10000;
constexpr uint32_t kHeadPart = 0x8000;
constexpr uint32_t kHorizontalFlags = (1u << 19) | (1u << 26);  // XY quad, XYZ quad
constexpr uint32_t kLocalSpaceFlags = (1u << 18) | (1u << 20);  // model space, locked emitter
constexpr uint32_t kAddBlend = 0x40000;
// Two bits in one mask. It is tested with a plain AND, so either bit alone is enough.
constexpr uint32_t kModulate2XBlend = 0x300000;

// Digits at the front of `text` as a signed 32-bit number; false when there are none or they
// overflow.
bool ParseLeadingDigits(const std::string& text, int32_t& out) {
    size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == 0) return false;
    int64_t v = 0;
    // The limit is checked after each digit, so the 64-bit value cannot overflow however long the
    // text is. "12ab" gives 12; "2147483648" fails, and out is left untouched.
    for (size_t i = 0; i < end; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > std::numeric_limits<int32_t>::max()) return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

// The particle system's random pick between two constants.
ParticleCurve Between(float a, float b) {
    return ParticleCurve::twoConstants(a, b);
}

// Emit flags per frame: the bone's visibility keys (1 shows), all on without keys. A frame past the
// bone's keys keeps the last key, as the visibility tracks read them.
std::vector<bool> EmitFlags(const Reader::CZivuRBone* bone, size_t frames) {
    std::vector<bool> out(frames, true);
    const std::vector<int32_t>* keys = bone ? &bone->m_data.pVisiblesFlagOfs : nullptr;
    if (!keys || keys->empty()) return out;
    // Keys {1, 0} over 4 frames give on, off, off, off. A key value other than 1 counts as hidden.
    for (size_t k = 0; k < frames; ++k) out[k] = (*keys)[std::min(k, keys->size() - 1)] == 1;
    return out;
}

// Places the emitter at its pivot, points its forward axis along the plane normal, then twists it
// about that axis until its up axis matches the plane's Y axis.
void Orient(Transform* t, const XPARTICLEEMITTERDATASETTINGEX& st) {
    t->setPosition(CVornPrefabManagerEngine::ConvertPosition(st.vPivot));
    t->setForward(CVornPrefabManagerEngine::ConvertDirection(st.vPlaneNormal));
    const Vector3 yAxis = CVornPrefabManagerEngine::ConvertDirection(st.vPlaneYAxis);
    // Read only after setForward, which changes the up axis; the twist is measured from this new
    // value.
    const Vector3 up = t->up();
    const float angle = Vector3::angle(up, yAxis);
    // The angle has no sign, so the cross product supplies it. With up (0,1,0), yAxis (1,0,0) and
    // forward (0,0,1), the cross product is (0,0,-1), the dot is -1, and the twist is -90 degrees.
    const bool against = Vector3::dot(Vector3::cross(up, yAxis), t->forward()) < 0;
    t->rotate(Vector3(0, 0, 1), against ? -angle : angle, Space::Self);
}

// Ends in one of three ways: a refraction material, no material at all, or a plain particle
// material. Refraction is tried first, so an emitter without a main texture can still get one.
void SetMaterial(BuildingSetting* pSetting, const CZivuRParticleEmitter& e, const std::string& name,
                 int32_t offset, bool stretched, ParticleSystemRenderer* renderer) {
    const XPARTICLEEMITTERDATASETTINGEX& st = e.m_data.setting;
    // The extension record is there when the file gave its address (table containers only).
    const bool hasExtension = e.m_data.dwDataChunkAddr != 0;
    if (hasExtension && (e.m_MaterialType & Reader::EMATERIALTYPE_REFRACTION) && (e.m_dataex.dwFlag & 1) &&
        e.m_dataex.nPartBumpMapTextureID != -1) {
        Material* mat = NewMaterial(pSetting, name + "_refraction.mat", "Kor/bbrd/refraction");
        mat->setTexture("_MainTex", nullptr);
        mat->setColor("_diffusecolor", {0.75f, 0.75f, 0.75f, 0});
        mat->setRenderQueue(4500);
        mat->setTexture("_refraction_tex",
                        CVornPrefabManagerEngine::GetTexture(pSetting, e.m_dataex.nPartBumpMapTextureID));
        mat->setFloat("_refraction", e.m_dataex.fBumpMapFactor * 100.0f);
        renderer->setSharedMaterial(mat);
        return;
    }
    // Without a texture the particle material would be assigned to nothing, so none is made.
    if (st.nTextureId == -1) return;
    const bool onFloor = e.m_GeometryType == Reader::EGEOMETRYTYPE_ONFLOOR;
    // The floor test wins over the render order: an on-floor emitter with the last order still
    // starts from 2100.
    const int32_t baseQueue = onFloor ? 2100 : e.m_RenderOrder == Reader::ERENDERORDER_4 ? 4100 : 3700;
    // The material is named after the emitter, yet the texture's use count still rises, so a later
    // NextMaterialName call for the same texture skips a number.
    if (NodeTexture* node = pSetting->TextureNode(st.nTextureId)) ++node->iUsed;
    Material* mat = NewMaterial(pSetting, name + ".mat", "Kor/particles");
    mat->setInt("_ZWrite", 0);
    mat->setInt("_SrcBlend", 5);
    // The add bit alone decides here, unlike in EffectDstBlend: a blend word of 0x140000 gives 1
    // here and 10 there.
    mat->setInt("_DstBlend", (st.dwBlendMode & kAddBlend) ? 1 : 10);
    mat->setTextureScale("_MainTex", {1, 1});
    mat->setTexture("_MainTex", CVornPrefabManagerEngine::GetTexture(pSetting, st.nTextureId));
    mat->setFloat("_Angle", stretched ? 1.5f : 0.0f);
    if (st.dwBlendMode & kModulate2XBlend) mat->setFloat("_Model2X", 1);
    mat->setRenderQueue(baseQueue + offset);
    renderer->setSharedMaterial(mat);
    if (onFloor) mat->setInt("_ZTest", 8);
}

// Maps the emitter's settings onto the particle modules. Order matters in one place: the tail code
// further down may overwrite the start speed set in the main module.
void SetModules(const CZivuRParticleEmitter& e, ParticleSystem* ps) {
    const XPARTICLEEMITTERDATASETTINGEX& st = e.m_data.setting;
    const bool squirt = (st.dwFlag & kSquirtFlag) != 0;
    const bool stretched = (st.dwPart & kStretchedPart) != 0;
    // A speed of 0 is replaced by a tiny one, so the system keeps a direction of travel.
    const float G = st.fSpeed == 0 ? 0.01f : st.fSpeed;
    // The variation is a percentage of the speed. Speed 200 with variation 10 gives a spread of
    // 20, so start speeds run from 1.8 to 2.2 after the division by 100.
    const float D = G * st.fVariation / 100.0f;

    // A 1 by 1 sheet has nothing to animate, so the module is left alone.
    if (st.nCol > 1 || st.nRow > 1) {
        ParticleTextureSheetModule& sheet = ps->textureSheetAnimation();
        sheet.numTilesX = st.nCol;
        sheet.numTilesY = st.nRow;
        sheet.timeMode = ParticleAnimationTimeMode::Lifetime;
        sheet.cycleCount = e.m_data.nNumLoop;
        if (e.m_MotionType == Reader::EMOTIONTYPE_RANDOMFRAME)
            sheet.frameOverTime = Between(0, static_cast<float>(int64_t(st.nCol) * st.nRow));
        sheet.enabled = true;
    }

    ParticleMainModule& main = ps->main();
    main.startSpeed = Between((G - D) / 100.0f, (G + D) / 100.0f);
    main.setDuration(100);
    if (squirt) main.loop = false;
    // Only the low byte carries the flag; the upper bytes are masked off and do not count.
    if (e.m_data.bParticalLifeRandom & 0xFF)
        main.startLifetime = Between(st.fLifeSpan * e.m_data.fParticalLifeRandomBegin,
                                     st.fLifeSpan * e.m_data.fParticalLifeRandomEnd);
    else
        main.startLifetime = st.fLifeSpan;
    main.playOnAwake = false;
    main.scalingMode = ParticleScalingMode::Shape;
    main.startRotation3D = true;
    ParticleCurve* rotation[3] = {&main.startRotationX, &main.startRotationY, &main.startRotationZ};
    const float rotateVec[3] = {st.vRotateVec.x, st.vRotateVec.y, st.vRotateVec.z};
    for (int a = 0; a < 3; ++a) {
        if (st.bRandomRotateVe & 0xFF) {
            // Random start rotations only on the axes whose range the file gives.
            const Reader::MinMax& mm = st.RotateVecMinMax[a];
            if (mm.max != 0) *rotation[a] = Between(mm.min / 180.0f * kPi, mm.max / 180.0f * kPi);
        } else {
            // Degrees to radians: 90 becomes about 1.571.
            rotation[a]->setMultiplier(rotateVec[a] / 180.0f * kPi);
        }
    }
    float b0 = st.fRandomScaleBegin, b1 = st.fRandomScaleEnd;
    // If either bound is 0, both become 1: a range of 0 to 2 turns into a constant 1, not a range
    // that could give particles of no size.
    if (b0 == 0 || b1 == 0) b0 = b1 = 1;
    if (stretched) {
        main.startSize3D = true;
        // For stretched particles the random scale changes the width only. The length stays at the
        // plain scale here and is shaped by the tail curve below.
        main.startSizeX = st.bRandomScale ? Between(b0 * s, b1 * s) : Between(s, s);
        main.startSizeY = Between(s, s);
    } else {
        const float p = CVornPrefabManagerEngine::Particle_Scale;
        main.startSize = st.bRandomScale ? Between(b0 * p * s, b1 * p * s) : Between(p * s, p * s);
    }
    main.simulationSpace =
        (st.dwFlag & kLocalSpaceFlags) ? ParticleSimulationSpace::Local : ParticleSimulationSpace::World;

    ParticleEmissionModule& emission = ps->emission();
    // Three ways to emit: a squirt fires a single burst, a rate above 30 emits continuously, and
    // anything lower is a repeating burst of one particle. A rate of exactly 30, or one that is
    // not a number, takes the last path.
    if (squirt) {
        emission.rateOverTime = 0.0f;
        // The burst holds what the rate would emit over one lifespan: rate 20 and lifespan 1.5
        // give 30 particles.
        emission.bursts = {ParticleBurst{0.0f, st.fEmissionRate * st.fLifeSpan, 1, 0.01f}};
    } else if (st.fEmissionRate > 30) {
        emission.rateOverTime = std::min(st.fEmissionRate, 500.0f);
    } else {
        // One particle every 1 / rate seconds. A rate of 0 or less (or not a number) never
        // repeats: the burst at time 0 fires once.
        const float interval =
            st.fEmissionRate > 0 ? 1.0f / st.fEmissionRate : std::numeric_limits<float>::infinity();
        emission.rateOverTime = 0.0f;
        emission.bursts = {ParticleBurst{0.0f, 1.0f, 0, interval}};
    }
    emission.enabled = true;

    ParticleShapeModule& shape = ps->shape();
    shape.shapeType = ParticleShapeType::Rectangle;
    // A cone angle of 45 gives 0.5, and 90 gives fully random directions.
    shape.randomDirectionAmount = st.fConeAngle / 90.0f;
    shape.scale = {st.fWidth * s, st.fHeight * s, std::max(st.fWidth, st.fHeight) * s};

    // The file's turning speeds go in as they are (not converted from degrees).
    ParticleRotationModule& turn = ps->rotationOverLifetime();
    turn.enabled = true;
    turn.separateAxes = true;
    turn.x = st.vRotateVel.x;
    turn.y = -st.vRotateVel.y;
    turn.z = st.vRotateVel.z;

    ParticleSizeModule& size = ps->sizeOverLifetime();
    size.enabled = true;
    // Keys at birth, middle time and death. The same middle time places the middle key of the tail
    // and colour curves, so all three change pace together.
    const ParticleCurve scaling = ParticleCurve::curve(
        {{0, st.fParticleScaling[0]}, {st.fMiddleTime, st.fParticleScaling[1]}, {1, st.fParticleScaling[2]}});
    if (!stretched) {
        size.size = scaling;
    } else {
        // Separate axes let x follow the width curve while y carries the tail length.
        size.separateAxes = true;
        size.x = scaling;
        // Lengths are used without sign; the sign of the start length only picks the branch below.
        const float a = std::fabs(st.fTailStartLength), L = std::fabs(st.fTailLength);
        const float T = st.fTailSpeed * 60.0f, t = st.fLifeSpan;
        if (st.fTailStartLength < 0) {
            // A tail that starts behind the particle: it flies backwards and the tail shrinks.
            main.startSpeed = Between((-G - D) / 100.0f, (D - G) / 100.0f);
            // The tail length is a lower limit. With a = 5, L = 1, T = 3 and t = 2, the keys are
            // 5, then max(5 - 3, 1) = 2, then max(1 - 6, 1) = 1.
            size.y = ParticleCurve::curve(
                {{0, a}, {st.fMiddleTime, std::max(a - 0.5f * t * T, L)}, {1, std::max(L - t * T, L)}});
        } else {
            // The tail length is an upper limit. With a = 1, L = 5, T = 3 and t = 2, the keys are
            // 1, then min(1 + 3, 5) = 4, then min(5 + 6, 5) = 5.
            size.y = ParticleCurve::curve(
                {{0, a}, {st.fMiddleTime, std::min(a + 0.5f * t * T, L)}, {1, std::min(L + t * T, L)}});
        }
    }

    if (st.fGravity != 0 || e.m_data.fGravity_X != 0 || e.m_data.fGravity_Y != 0) {
        ParticleForceModule& force = ps->forceOverLifetime();
        force.enabled = true;
        // World space keeps the pull in a fixed direction however the parent bone is turned.
        force.space = ParticleSimulationSpace::World;
        force.x = e.m_data.fGravity_X / -100.0f;
        // The main gravity acts on the y axis, and the file's Y component goes to z. A value of
        // 980 gives -9.8, so positive gravity pulls down.
        force.y = st.fGravity / -100.0f;
        force.z = e.m_data.fGravity_Y / -100.0f;
    }

    ParticleColorModule& color = ps->colorOverLifetime();
    color.enabled = true;
    // Nine colour values form three RGB triples for birth, middle and death, and the three alphas
    // pair with the same times. Dividing by 255 brings them to the 0 to 1 range.
    const auto& c = st.nSegmentColor;
    const auto& al = st.nAlpha;
    const float mid = st.fMiddleTime;
    color.color.setMode(GradientMode::Blend);
    color.color.setKeys({{Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f), 0},
                         {Color(c[3] / 255.0f, c[4] / 255.0f, c[5] / 255.0f), mid},
                         {Color(c[6] / 255.0f, c[7] / 255.0f, c[8] / 255.0f), 1}},
                        {{al[0] / 255.0f, 0}, {al[1] / 255.0f, mid}, {al[2] / 255.0f, 1}});
}

// Render-queue offset of an emitter name: the "#" rule of chunk names, else the digits leading the
// part after the last "."; 0 when there is neither or it does not parse.
int32_t ParticleRenderQueueOffset(const std::string& name) {
    // A "#" anywhere in the name wins, even if a dot is there too. Otherwise "fire.12" gives 12
    // and "fire.x" gives 0; a minus sign is not a digit, so "fire.-3" also gives 0.
    if (name.find('#') != std::string::npos) return CVornPrefabManagerEngine::ChunkRenderQueueOffset(name);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    int32_t v = 0;
    return ParseLeadingDigits(name.substr(dot + 1), v) ? v : 0;
}

}  // namespace

// Builds one object per emitter in a fixed sequence: find the bone, place the object, attach the
// particle system, the activity track and the renderer, then fill in material and modules. An
// emitter that names no usable bone is skipped without stopping the others.
void CVornPrefabManagerEngine::XVornCreateParticlePrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                         SceneObject*) {
    if (!pVSrcMdx || !pVSrcMdx->m_particleEmitters) return;
    const Reader::CZivuRBone* bone0 = pVSrcMdx->GetBone(0);
    // The frame count comes from bone 0's translation keys and sets the length of every emitter's
    // flag list, whichever bone the emitter hangs on. Without bone 0 the lists are empty.
    const size_t frames = bone0 ? bone0->m_data.pTransOfs.size() : 0;
    for (const CZivuRParticleEmitter& e : pVSrcMdx->m_particleEmitters->vectorParticleEmitter) {
        const XPARTICLEEMITTERDATASETTINGEX& st = e.m_data.setting;
        const std::string name = DecodeName(st.szName);
        const int32_t offset = ParticleRenderQueueOffset(name);
        if (st.nParentBoneId == -1) continue;  // emitters without a bone are dropped
        // Checks the range before indexing; an empty slot in boneTrans also ends up null and is
        // reported like an id out of range.
        Transform* bone =
            st.nParentBoneId >= 0 && static_cast<size_t>(st.nParentBoneId) < pSetting->boneTrans.size()
                ? pSetting->boneTrans[static_cast<size_t>(st.nParentBoneId)].get()
                : nullptr;
        if (!bone) {
            Logger::LogError("model import: particle emitter \"" + name + "\" of " + pSetting->pakName +
                             " names bone " + std::to_string(st.nParentBoneId) +
                             ", which the model lacks; the emitter is left out");
            continue;
        }
        SceneObject* obj = SceneObject::create(name);
        obj->transform()->setParent(bone, true);
        Orient(obj->transform(), st);

        auto* ps = obj->add<ParticleSystem>();
        ps->stop();
        // The product is a float, as the count's rule reads it (0.7 x 10 makes 7, not 6).
        const float count = st.fLifeSpan * st.fEmissionRate;
        // The cap is lifespan times rate, so 2 seconds at 15 gives 30; a negative product becomes
        // 0.
        ps->main().setMaxParticles(std::max(0, TruncToInt32(count)));

        auto* owner = obj->add<CVornEffectManagerParticle>();
        XVornEffectManager::CVornEffectParticleActivite& track = owner->_activite.emplace();
        track.BaseScale = {1, 1, 1};
        obj->add<DisplayPart>()->_Type = DisplayPart::PARTICLE;
        track.bVisible = EmitFlags(pVSrcMdx->GetBone(st.nParentBoneId), frames);
        track.Squirt = (st.dwFlag & kSquirtFlag) != 0;
        track.bActive = true;
        // The track holds whole numbers only, while the emission module filled in SetModules works
        // from the fractional rate.
        track.EmissionRate = TruncToInt32(st.fEmissionRate);

        // Only logged: the emitter is still built, and SetMaterial can still give it a refraction
        // material.
        if (st.nTextureId == -1) Logger::LogError("Texture Error!");

        auto* renderer = obj->add<ParticleSystemRenderer>();
        const bool stretched = (st.dwPart & kStretchedPart) != 0;
        // The horizontal flags win over the stretched part in choosing the render mode, but
        // SetMaterial and SetModules go by the stretched part alone. With none of these bits set,
        // the renderer keeps its default mode.
        if (st.dwFlag & kHorizontalFlags) {
            renderer->renderMode = ParticleRenderMode::HorizontalBillboard;
            renderer->alignment = ParticleRenderSpace::Local;
        } else if (stretched) {
            renderer->renderMode = ParticleRenderMode::Stretch;
            renderer->lengthScale = 1;
            renderer->pivot = {0, 0.5f, 0};
        } else if (st.dwPart & kHeadPart) {
            renderer->renderMode = ParticleRenderMode::Billboard;
            renderer->flip = {1, 0, 0};
        }
        renderer->maxParticleSize = 5;

        SetMaterial(pSetting, e, name, offset, stretched, renderer);
        SetModules(e, ps);

        // Hides the drawing only; the particle system and its track exist as for other emitters.
        if (name.find("_hide") != std::string::npos) renderer->setEnabled(false);
        ps->stop();
    }
}

}  // namespace XFILE
