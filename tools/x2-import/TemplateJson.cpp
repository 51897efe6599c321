/*
 * Dumps a built scene object tree as JSON, with large data such as meshes and clip curves reduced
 * to counts. WriteTemplateJson writes a few facts about the source, then hands the root to
 * ObjectJson, which writes an object's transform, passes each component to ComponentJson and calls
 * itself for the children. ComponentJson picks a branch by runtime type and appends that type's
 * fields to the component object it has opened. All functions write to one streaming writer, so
 * some write a complete value and rely on the caller for the key, while others only add members to
 * an object that is already open.
 */
#include "tools/x2-import/TemplateJson.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/prettywriter.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/ClipState.h"
#include "engine/Collider.h"
#include "engine/LegacyAnimation.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornEffectManagerParticle.h"
#include "model_runtime/CVornEffectManagerRibbon.h"
#include "model_runtime/CVornEffectMeshBBRDRefresh.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/DisplayPart.h"
#include "model_runtime/RibbonTrail.h"
#include "tools/lib-jsonout/JsonOut.h"

namespace X2Import {
namespace {

using W = ToolJson::Writer;

// Adds the engine's value types to the shared JSON helper. Vectors, quaternions and colours become
// plain arrays without labels, so the component order used here is part of the output format.
class Json : public ToolJson::JsonOut {
public:
    using JsonOut::JsonOut;

    void S(const char* k, const std::string& s) { Str(k, s); }
    void V3(const char* k, const Vector3& v) {
        Key(k);
        w().StartArray();
        // The comma operator evaluates from left to right, so the order x, y, z is guaranteed.
        // Passing the three calls as function arguments would not guarantee it.
        Num(v.x), Num(v.y), Num(v.z);
        w().EndArray();
    }
    void Q(const char* k, const Quaternion& q) {
        Key(k);
        w().StartArray();
        Num(q.x), Num(q.y), Num(q.z), Num(q.w);
        w().EndArray();
    }
    void C(const char* k, const Color& c) {
        Key(k);
        C(c);
    }
    // Writes the colour as r, g, b, a without a key. The keyed overload above builds on it, so the
    // order is set in one place.
    void C(const Color& c) {
        w().StartArray();
        Num(c.r), Num(c.g), Num(c.b), Num(c.a);
        w().EndArray();
    }
    // With no argument it opens an array element or the root; with a name it opens a member.
    // Passing a name directly inside an array would produce malformed JSON.
    void Begin(const char* k = nullptr) {
        if (k) Key(k);
        w().StartObject();
    }
    void End() { w().EndObject(); }
    void BeginArray(const char* k = nullptr) {
        if (k) Key(k);
        w().StartArray();
    }
    void EndArray() { w().EndArray(); }
};

const char* WrapName(WrapMode m) {
    switch (m) {
        case WrapMode::Default:
            return "Default";
        case WrapMode::Once:
            return "Once";
        case WrapMode::Loop:
            return "Loop";
        case WrapMode::PingPong:
            return "PingPong";
        case WrapMode::ClampForever:
            return "ClampForever";
    }
    // Reached only when the value matches none of the cases, such as an integer cast to WrapMode.
    // The text keeps the output well formed.
    return "?";
}

// Writes the mode first and then only the fields that this mode uses, so a reader must look at
// "mode" before expecting any other key. A mode outside the three cases gives an empty object.
void Curve(Json& j, const char* k, const ParticleCurve& c) {
    j.Begin(k);
    switch (c.mode()) {
        case ParticleCurveMode::Constant:
            j.S("mode", "Constant");
            // In constant mode the single value is read through constantMin(); there is no
            // separate accessor in use here.
            j.F("constant", c.constantMin());
            break;
        case ParticleCurveMode::TwoConstants:
            j.S("mode", "TwoConstants");
            j.F("constantMin", c.constantMin());
            j.F("constantMax", c.constantMax());
            break;
        case ParticleCurveMode::Curve:
            j.S("mode", "Curve");
            // The multiplier stands beside the keys and is not applied to them: a key value of 0.5
            // with a multiplier of 4 is still written as 0.5.
            j.F("multiplier", c.multiplier());
            j.BeginArray("keys");
            for (const CurveKey& key : c.keys()) {
                j.w().StartArray();
                j.Num(key.time), j.Num(key.value);
                j.w().EndArray();
            }
            j.EndArray();
            break;
    }
    j.End();
}

// Writes a bare value, as its caller is inside an array. An empty material slot becomes null
// instead of being skipped, so the position in the array still matches the slot on the renderer.
void MaterialJson(Json& j, const Material* m) {
    if (!m) {
        j.w().Null();
        return;
    }
    j.Begin();
    j.S("name", m->name());
    if (const Shader* s = m->shader())
        j.S("shader", s->name());
    else
        j.Null("shader");
    j.I("renderQueue", m->renderQueue());
    // Every property the builders gave a value, with that value.
    const Material::ValueNames names = m->valueNames();
    // All properties share one object, grouped by kind: integers, floats, colours, vectors,
    // textures. Colours and vectors both come out as four numbers, so the output alone does not
    // tell them apart.
    j.Begin("properties");
    for (const auto& n : names.ints) j.I(n.c_str(), m->getInt(n));
    for (const auto& n : names.floats) j.F(n.c_str(), m->getFloat(n));
    for (const auto& n : names.colors) j.C(n.c_str(), m->getColor(n));
    for (const auto& n : names.vectors) {
        const Vector4 v = m->getVector(n);
        j.Key(n.c_str());
        j.w().StartArray();
        j.Num(v.x), j.Num(v.y), j.Num(v.z), j.Num(v.w);
        j.w().EndArray();
    }
    for (const auto& n : names.textures) {
        // The slot is used without a null test. This relies on textureSlot returning a slot for
        // each name that valueNames lists under textures.
        const Material::TextureSlot* slot = m->textureSlot(n);
        j.Begin(n.c_str());
        // A slot may exist without a texture. It is still written, with null for the texture,
        // because its scale and offset can carry values of their own.
        if (Texture2D* t = slot->texture.get())
            j.S("texture", t->name());
        else
            j.Null("texture");
        j.Key("scale");
        j.w().StartArray();
        j.Num(slot->scale.x), j.Num(slot->scale.y);
        j.w().EndArray();
        j.Key("offset");
        j.w().StartArray();
        j.Num(slot->offset.x), j.Num(slot->offset.y);
        j.w().EndArray();
        j.End();
    }
    j.End();
    // The call before this one closed "properties"; this one closes the material.
    j.End();
}

// Adds members to the component object that ComponentJson has open and neither opens nor closes
// it. The three renderer branches share it, so a key added here appears for all of them and must
// not clash with their own keys.
void RendererCommon(Json& j, const Renderer& r) {
    j.B("enabled", r.enabled());
    // Every mode other than Off is reported as "On", so the remaining modes can't be told apart in
    // the output.
    j.S("shadowCastingMode", r.shadowCastingMode() == ShadowCastingMode::Off ? "Off" : "On");
    j.B("receiveShadows", r.receiveShadows());
    j.BeginArray("sharedMaterials");
    for (Material* m : r.sharedMaterials()) MaterialJson(j, m);
    j.EndArray();
}

// Summarises a mesh by its sizes and bounds, without the vertex data. Unlike MaterialJson it takes
// the key itself, so an absent mesh still leaves a key with null.
void MeshJson(Json& j, const char* k, const Mesh* m) {
    if (!m) {
        j.Null(k);
        return;
    }
    j.Begin(k);
    j.S("name", m->name());
    j.I("vertexCount", m->vertexCount());
    // triangles() is a flat index list with three entries per triangle, so 36 indices give 12. The
    // integer division drops an incomplete last triangle.
    j.I("triangleCount", static_cast<int64_t>(m->triangles().size() / 3));
    j.I("subMeshCount", m->subMeshCount());
    j.I("normalCount", static_cast<int64_t>(m->normals().size()));
    // Counts the first UV channel only.
    j.I("uvCount", static_cast<int64_t>(m->uv(0).size()));
    j.I("colorCount", static_cast<int64_t>(m->colors().size()));
    j.I("boneWeightCount", static_cast<int64_t>(m->boneWeights().size()));
    j.I("bindPoseCount", static_cast<int64_t>(m->bindPoses().size()));
    j.V3("boundsCenter", m->bounds().center);
    j.V3("boundsSize", m->bounds().size());
    j.End();
}

// Writes a bare value, null for no clip, so that it serves both as an array element and after a
// key the caller has written. Curves and tracks are given as counts.
void Clip(Json& j, const AnimationClip* c) {
    if (!c) {
        j.w().Null();
        return;
    }
    j.Begin();
    j.S("name", c->name());
    j.F("length", c->length());
    j.S("wrapMode", WrapName(c->wrapMode()));
    j.B("legacy", c->legacy());
    j.I("curveCount", static_cast<int64_t>(c->curves().size()));
    j.I("trackCount", static_cast<int64_t>(c->tracks().size()));
    j.End();
}

// Adds the playback state and one nested object per module to the open component object. Modules
// are written even when their enabled flag is false, so their settings can still be compared.
void Particles(Json& j, const ParticleSystem& p) {
    // The order of the tests matters: stopped is checked first, and "Paused" is simply what
    // remains when the system is neither stopped nor playing.
    j.S("state", p.isStopped() ? "Stopped" : p.isPlaying() ? "Playing" : "Paused");
    const ParticleMainModule& m = p.main();
    j.Begin("main");
    j.F("duration", m.duration());
    j.B("loop", m.loop);
    Curve(j, "startLifetime", m.startLifetime);
    Curve(j, "startSpeed", m.startSpeed);
    // The flag does not choose what is written: the single size curve and the per-axis curves all
    // follow in either case, so a reader needs the flag to interpret them.
    j.B("startSize3D", m.startSize3D);
    Curve(j, "startSize", m.startSize);
    Curve(j, "startSizeX", m.startSizeX);
    Curve(j, "startSizeY", m.startSizeY);
    j.B("startRotation3D", m.startRotation3D);
    Curve(j, "startRotationX", m.startRotationX);
    Curve(j, "startRotationY", m.startRotationY);
    Curve(j, "startRotationZ", m.startRotationZ);
    j.I("maxParticles", m.maxParticles());
    j.B("playOnAwake", m.playOnAwake);
    // "Hierarchy" is the fallback for every mode other than Shape and Local, not the result of a
    // test of its own.
    j.S("scalingMode", m.scalingMode == ParticleScalingMode::Shape   ? "Shape"
                       : m.scalingMode == ParticleScalingMode::Local ? "Local"
                                                                     : "Hierarchy");
    j.S("simulationSpace", m.simulationSpace == ParticleSimulationSpace::World ? "World" : "Local");
    j.End();

    const ParticleEmissionModule& e = p.emission();
    j.Begin("emission");
    j.B("enabled", e.enabled);
    Curve(j, "rateOverTime", e.rateOverTime);
    j.BeginArray("bursts");
    for (const ParticleBurst& b : e.bursts) {
        j.Begin();
        j.F("time", b.time);
        // A burst's count is itself a curve, so it appears as a nested object with a mode and not
        // as a plain number.
        Curve(j, "count", b.count);
        j.I("cycleCount", b.cycleCount);
        j.F("repeatInterval", b.repeatInterval);
        j.End();
    }
    j.EndArray();
    j.End();

    const ParticleShapeModule& s = p.shape();
    j.Begin("shape");
    j.B("enabled", s.enabled);
    // Written as the enumerator's number, since there is no name table for it. Renumbering the
    // enum would change the output.
    j.I("shapeType", static_cast<int>(s.shapeType));
    j.F("randomDirectionAmount", s.randomDirectionAmount);
    j.V3("scale", s.scale);
    j.End();

    const ParticleTextureSheetModule& t = p.textureSheetAnimation();
    j.Begin("textureSheetAnimation");
    j.B("enabled", t.enabled);
    j.I("numTilesX", t.numTilesX);
    j.I("numTilesY", t.numTilesY);
    j.I("cycleCount", t.cycleCount);
    Curve(j, "frameOverTime", t.frameOverTime);
    j.End();

    const ParticleRotationModule& r = p.rotationOverLifetime();
    j.Begin("rotationOverLifetime");
    j.B("enabled", r.enabled);
    j.B("separateAxes", r.separateAxes);
    Curve(j, "x", r.x);
    Curve(j, "y", r.y);
    Curve(j, "z", r.z);
    j.End();

    const ParticleSizeModule& z = p.sizeOverLifetime();
    j.Begin("sizeOverLifetime");
    j.B("enabled", z.enabled);
    j.B("separateAxes", z.separateAxes);
    Curve(j, "size", z.size);
    Curve(j, "x", z.x);
    Curve(j, "y", z.y);
    j.End();

    const ParticleForceModule& f = p.forceOverLifetime();
    j.Begin("forceOverLifetime");
    j.B("enabled", f.enabled);
    j.S("space", f.space == ParticleSimulationSpace::World ? "World" : "Local");
    Curve(j, "x", f.x);
    Curve(j, "y", f.y);
    Curve(j, "z", f.z);
    j.End();

    const ParticleColorModule& c = p.colorOverLifetime();
    j.Begin("colorOverLifetime");
    j.B("enabled", c.enabled);
    j.BeginArray("colorKeys");
    // Colour and alpha keys are separate lists with their own times. They can differ in length and
    // must not be paired by index.
    for (const GradientColorKey& k : c.color.colorKeys()) {
        j.Begin();
        j.F("time", k.time);
        j.C("color", k.color);
        j.End();
    }
    j.EndArray();
    j.BeginArray("alphaKeys");
    for (const GradientAlphaKey& k : c.color.alphaKeys()) {
        j.Begin();
        j.F("time", k.time);
        j.F("alpha", k.alpha);
        j.End();
    }
    j.EndArray();
    j.End();
}

// The frames a switch track shows (or emits on), as a count of its per-frame flags.
void Flags(Json& j, const char* k, const std::vector<bool>& flags) {
    j.Begin(k);
    j.I("count", static_cast<int64_t>(flags.size()));
    // Summarises the flags {true, false, true} as count 3 and on 2. The positions are lost, so two
    // tracks that switch on at different frames can look the same here.
    int64_t on = 0;
    for (bool b : flags) on += b ? 1 : 0;
    j.I("on", on);
    j.End();
}

// Adds one member for each track that is set. A track that isn't set leaves no key at all, in
// contrast to meshes and materials, where absence is written as null. The tests are independent,
// so any combination of tracks can appear.
void MeshTracks(Json& j, const CVornEffectManagerMesh& m) {
    if (m._visible) {
        j.Begin("_visible");
        Flags(j, "bVisible", m._visible->bVisible);
        j.B("bActive", m._visible->bActive);
        j.End();
    }
    if (m._uv) {
        j.Begin("_uv");
        j.F("fUSpeed", m._uv->fUSpeed);
        j.F("fVSpeed", m._uv->fVSpeed);
        // This and the next key hold the number of stored offsets, not an offset. The same goes
        // for "_Color" and "_Dissolve" below.
        j.I("offestX", static_cast<int64_t>(m._uv->offestX.size()));
        j.I("offestY", static_cast<int64_t>(m._uv->offestY.size()));
        // The spelling "REPEATE" is part of the output, and it stands for every mode that is not
        // CLAMP.
        j.S("_WrapMode", m._uv->_WrapMode == XVornEffectManager::EffWrapMode::CLAMP ? "CLAMP" : "REPEATE");
        j.B("bActive", m._uv->bActive);
        j.End();
    }
    if (m._frame) {
        j.Begin("_frame");
        j.I("flipX", m._frame->flipX);
        j.I("flipY", m._frame->flipY);
        j.F("speed", m._frame->speed);
        j.B("bActive", m._frame->bActive);
        j.End();
    }
    if (m._color) {
        j.Begin("_color");
        j.I("_Color", static_cast<int64_t>(m._color->_Color.size()));
        j.C("_DefaultColor", m._color->_DefaultColor);
        j.B("bActive", m._color->bActive);
        j.End();
    }
    if (m._dissolve) {
        j.Begin("_dissolve");
        j.I("_Dissolve", static_cast<int64_t>(m._dissolve->_Dissolve.size()));
        j.B("bActive", m._dissolve->bActive);
        j.End();
    }
}

// Writes one component as an array element, choosing the fields by a chain of dynamic casts. A
// cast also succeeds for derived classes, so the first match wins and a more derived type must be
// tested before its base. The component must not be null, because its type name is read before any
// test.
void ComponentJson(Json& j, const Component* c) {
    j.Begin();
    // Written ahead of the chain, so a component type with no branch of its own still shows up, as
    // an object holding only its type.
    j.S("type", std::string(c->typeName()));
    if (auto* r = dynamic_cast<const SkinnedMeshRenderer*>(c)) {
        RendererCommon(j, *r);
        j.B("updateWhenOffscreen", r->updateWhenOffscreen());
        j.I("quality", static_cast<int>(r->quality()));
        j.I("boneCount", static_cast<int64_t>(r->boneCount()));
        MeshJson(j, "sharedMesh", r->sharedMesh());
    } else if (auto* pr = dynamic_cast<const ParticleSystemRenderer*>(c)) {
        RendererCommon(j, *pr);
        j.I("renderMode", static_cast<int>(pr->renderMode));
        j.I("alignment", static_cast<int>(pr->alignment));
        j.F("lengthScale", pr->lengthScale);
        j.V3("pivot", pr->pivot);
        j.V3("flip", pr->flip);
        j.F("maxParticleSize", pr->maxParticleSize);
    } else if (auto* mr = dynamic_cast<const Renderer*>(c)) {
        // The general case for renderers. The skinned mesh and particle renderers are Renderers
        // too, so moving this branch above theirs would take them over and drop their extra
        // fields.
        RendererCommon(j, *mr);
    } else if (auto* h = dynamic_cast<const MeshHolder*>(c)) {
        MeshJson(j, "sharedMesh", h->sharedMesh());
    } else if (auto* a = dynamic_cast<const LegacyAnimation*>(c)) {
        j.BeginArray("clips");
        // A state without a clip gives null and keeps its place in the array. The state itself is
        // dereferenced untested, so stateAt must return one for each index below stateCount.
        for (size_t i = 0; i < a->stateCount(); ++i) Clip(j, a->stateAt(i)->clip());
        j.EndArray();
    } else if (auto* v = dynamic_cast<const CVornManager*>(c)) {
        j.S("_ResourceType", v->_ResourceType == CVornManager::FROMDATA ? "FROMDATA" : "FROMPREFAB");
        j.I("FrameCount", v->FrameCount);
        j.B("_buildcomplate", v->_buildcomplate);
        j.BeginArray("_AniManeger");
        for (const auto& s : v->_AniManeger) {
            j.Begin();
            j.S("_AniName", s._AniName);
            j.I("startFrame", s.startFrame);
            j.I("EndFrame", s.EndFrame);
            // Clip writes no key, so it has to be written here. An empty _Clip then gives null
            // under that key.
            j.Key("_Clip");
            Clip(j, s._Clip.get());
            j.End();
        }
        j.EndArray();
    } else if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
        j.V3("center", b->center());
        j.V3("size", b->size());
    } else if (auto* p = dynamic_cast<const ParticleSystem*>(c)) {
        Particles(j, *p);
    } else if (auto* t = dynamic_cast<const RibbonTrail*>(c)) {
        j.F("height", t->height);
        j.F("desiredTime", t->desiredTime);
        j.I("nMaxElementCount", t->nMaxElementCount);
        // Only the number of key frames is written here, while keyInfos further down is written in
        // full as pairs.
        j.I("lstKeyFrames", static_cast<int64_t>(t->lstKeyFrames.size()));
        j.C("startColor", t->startColor);
        j.C("endColor", t->endColor);
        j.BeginArray("keyInfos");
        for (const Vector2& k : t->keyInfos) {
            j.w().StartArray();
            j.Num(k.x), j.Num(k.y);
            j.w().EndArray();
        }
        j.EndArray();
    } else if (auto* mp = dynamic_cast<const CVornEffectManagerParticle*>(c)) {
        // Binds a reference to the member, so no ownership is copied, and the condition tests
        // whether it is set. Without it the component shows only its type.
        if (const auto& act = mp->_activite) {
            j.Begin("_activite");
            Flags(j, "bVisible", act->bVisible);
            j.B("Squirt", act->Squirt);
            j.I("EmissionRate", act->EmissionRate);
            j.V3("BaseScale", act->BaseScale);
            j.B("bActive", act->bActive);
            j.End();
        }
    } else if (auto* rb = dynamic_cast<const CVornEffectManagerRibbon*>(c)) {
        if (const auto& vis = rb->_visible) {
            j.Begin("_visible");
            Flags(j, "bVisible", vis->bVisible);
            j.B("bActive", vis->bActive);
            j.End();
        }
    } else if (auto* mm = dynamic_cast<const CVornEffectManagerMesh*>(c)) {
        MeshTracks(j, *mm);
    } else if (auto* d = dynamic_cast<const DisplayPart*>(c)) {
        // The position in this table is the numeric value of _Type, so the names must stay in the
        // enum's order, and a new kind needs both an entry here and a higher limit in the test
        // below.
        static const char* kinds[] = {"MESH", "BBRD", "PARTICLE", "RIBBON"};
        const int k = static_cast<int>(d->_Type);
        // A value outside 0 to 3 is written as its number in text form, so 7 gives "7" and the
        // table is never read out of range.
        j.S("_Type", k >= 0 && k < 4 ? kinds[k] : std::to_string(k));
        j.B("_display", d->_display);
    } else if (auto* rf = dynamic_cast<const CVornEffectMeshBBRDRefresh*>(c)) {
        j.S("_name", rf->_name);
    } else if (auto* dye = dynamic_cast<const CVornEffectBoneDye*>(c)) {
        j.B("isMainShader", dye->isMainShader);
    }
    j.End();
}

// Writes an object and everything below it, depth first. Children are nested inside their parent,
// so both the indentation and the recursion grow with the depth of the tree. Position, rotation
// and scale are the local values; a reader who wants world values has to combine them along the
// parents.
void ObjectJson(Json& j, const SceneObject& o) {
    j.Begin();
    j.S("name", o.name());
    j.I("layer", o.layer());
    j.B("active", o.activeSelf());
    const Transform* t = o.transform();
    j.V3("localPosition", t->localPosition());
    j.Q("localRotation", t->localRotation());
    j.V3("localScale", t->localScale());
    j.BeginArray("components");
    for (const Component* c : o.components()) ComponentJson(j, c);
    j.EndArray();
    j.BeginArray("children");
    // Goes through the child transforms to reach their objects, so every child transform must have
    // a scene object. An object without children gets an empty array.
    for (size_t i = 0; i < t->childCount(); ++i) ObjectJson(j, *t->child(i)->sceneObject());
    j.EndArray();
    j.End();
}

}  // namespace

// Writes the whole document to a file that the caller opened and has to close. Write errors are
// not reported, so the caller must check the FILE itself.
void WriteTemplateJson(std::FILE* out, const TemplateInfo& info, const SceneObject& root) {
    // Must outlive the stream, which writes into this array directly until the final flush.
    char buf[65536];
    rapidjson::FileWriteStream os(out, buf, sizeof buf);
    W w(os);
    // One space per level keeps deeply nested trees narrow. The single-line array format is not
    // set, so each number of a vector gets its own line.
    w.SetIndent(' ', 1);
    Json j(w);
    j.Begin();
    j.S("file", info.file);
    j.S("pakName", info.pakName);
    j.S("specialName", info.specialName);
    j.I("ticks", info.ticks);
    // ObjectJson opens its object without a key, because it also writes array elements, so the
    // root needs its key written here.
    j.Key("root");
    ObjectJson(j, root);
    j.End();
    os.Put('\n');
    // Hands the buffered rest, including the newline just added, to the FILE. The stream would not
    // do this by itself on destruction.
    os.Flush();
}

}  // namespace X2Import
