/*
 * Samples a moving transform into cross-sections and turns them into a strip mesh. onStarted finds
 * the holder, renderer and material, and until it succeeds onFixedStep does nothing. Each step
 * then goes through Robbinframeupdate: Itterate may add a section at the front of the list, and
 * UpdateTrail removes old ones from the back and refills the mesh. The sections come from a pool
 * through Get and go back through Destory. SetTime, StartTrail and FadeOut work by changing
 * desiredTime, which the next update reads as the section lifetime.
 */
#include "model_runtime/RibbonTrail.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {

constexpr int32_t kDefaultElementCount = 32;
// Made once: a name this long would be allocated on every write.
const std::string kObjectToWorld = "_MatX_ObjectToWorld";

Color KeyColor(const XFILE::Reader::XRIBBONKEYFRAMEDATA& k) {
    return {k.m_v3RGB[0], k.m_v3RGB[1], k.m_v3RGB[2], k.m_v3RGB[3]};
}

// Comparisons with NaN are false, so a section stamped with such a time would never count as aged
// and would block the removal of those in front of it. Callers check before changing any field.
bool Finite(std::initializer_list<float> values, const char* op) {
    for (float v : values) {
        if (!std::isfinite(v)) {
            EngineLog::warning(std::string("RibbonTrail.") + op +
                               ": a time or speed is not a finite number; nothing is changed");
            return false;
        }
    }
    return true;
}

}  // namespace

// Sections are left out on purpose: they are raw pointers with one owner, and two trails sharing
// them would both return them to the pool. The mesh, renderer and material are found again in
// onStarted.
RibbonTrail::RibbonTrail(const RibbonTrail& o)
    : Component(o),
      keyInfos(o.keyInfos),
      lstKeyFrames(o.lstKeyFrames),
      CurKey(o.CurKey),
      height(o.height),
      _time(o._time),
      desiredTime(o.desiredTime),
      nMaxElementCount(o.nMaxElementCount),
      minDistance(o.minDistance),
      timeTransitionSpeed(o.timeTransitionSpeed),
      startColor(o.startColor),
      endColor(o.endColor),
      _Aim(o._Aim),
      useKeyInfo(o.useKeyInfo) {}

RibbonTrail::~RibbonTrail() {
    // The vector holds raw pointers, so without this call the sections would not go back to their
    // pool.
    ClearSection();
    Object::destroyImmediate(m_ownMesh.get());
}

void RibbonTrail::remapReferences(const CloneMap& map) {
    // The copied reference still points at the source's attach point; the map exchanges it for the
    // matching transform in the copy.
    _Aim = map.remap(_Aim);
}

void RibbonTrail::onStarted() {
    // Only 0 is replaced. A negative count stays and means no cap, because UpdateTrail applies the
    // cap only when it is above 0.
    if (nMaxElementCount == 0) nMaxElementCount = kDefaultElementCount;
    SceneObject* obj = sceneObject();
    auto* holder = obj->get<MeshHolder>();
    auto* renderer = obj->get<MeshRenderer>();
    if (!holder || !renderer) {
        EngineLog::error("RibbonTrail on " + obj->name() +
                         " needs a mesh holder and a mesh renderer on its object; it draws nothing");
        return;
    }
    Mesh* m = holder->mesh();  // the holder's own copy when it has a mesh
    if (!m) {
        m = new Mesh(obj->name() + " ribbon");
        m_ownMesh = m;
        holder->setSharedMesh(m);
    }
    mesh = m;
    meshRenderer = renderer;
    // The renderer's own material: the object matrix written on it must not reach the template's
    // material, which every copy of the model shares.
    trailMaterial = renderer->sharedMaterial() ? renderer->material() : nullptr;
    ClearMesh();
    ClearSection();
    // Derived from the key list here, so a value set or copied earlier is overwritten.
    useKeyInfo = !lstKeyFrames.empty();
    // Set last, so the early return above leaves the fixed step idle.
    m_started = true;
}

void RibbonTrail::onEnabled() {
    ClearMesh();
    ClearSection();
    position = transform()->position();
}

void RibbonTrail::onFixedStep() {
    // Before its first run (the engine runs fixed steps before the starts of a frame) the trail has
    // no renderer yet and nothing to do.
    if (!m_started) return;
    // While the renderer is off the sections are dropped, so that a ribbon shown again starts
    // fresh and does not stretch from where it was last visible.
    MeshRenderer* r = meshRenderer.get();
    if (r && r->enabled())
        Robbinframeupdate();
    else
        ClearSection();
}

void RibbonTrail::Robbinframeupdate() {
    const float t = Time::time();
    // Sampling comes first so that the new head is part of the mesh built in the same step.
    Itterate(t);
    UpdateTrail(t, 0.0f);
    Count = static_cast<int32_t>(sections.size());
}

void RibbonTrail::Itterate(float itterateTime) {
    if (!Finite({itterateTime}, "Itterate")) return;
    Transform* a = _Aim.get();
    if (!a) a = transform();
    position = a->position();
    now = itterateTime;
    if (!sections.empty()) {
        const Vector3 d = sections.front()->point - position;
        // Both sides are squared, which saves a root. With minDistance 0.1, a move of 0.08 gives
        // 0.0064 against 0.01 and adds nothing, so a resting trail gets no new sections and its
        // old ones age out.
        if (d.sqrMagnitude() <= minDistance * minDistance) return;
    }
    TronTrailSection* s = TronTrailSection::Get();
    s->point = position;
    s->upDir = a->up();
    s->_time = now;
    sections.insert(sections.begin(), s);
}

void RibbonTrail::UpdateTrail(float currentTime, float) {
    if (!Finite({currentTime}, "UpdateTrail")) return;
    // Cleared before the early return below, so a trail with fewer than two sections shows nothing
    // and not its last strip.
    ClearMesh();
    // Newer sections lie toward the front, so the loop can stop at the first one it keeps. With
    // desiredTime 1, a section from 2.0 goes at 3.1 but stays at exactly 3.0; with a cap of 32, a
    // 33rd section pushes out the oldest.
    while (!sections.empty()) {
        TronTrailSection* oldest = sections.back();
        const bool aged = oldest->_time + desiredTime < currentTime;
        const bool over = nMaxElementCount > 0 && sections.size() > static_cast<size_t>(nMaxElementCount);
        if (!aged && !over) break;
        sections.pop_back();
        oldest->Destory();
    }
    const size_t n = sections.size();
    if (n < 2) return;
    Mesh* m = mesh.get();

    vertices.resize(2 * n);
    colors.resize(2 * n);
    uv.resize(2 * n);
    Transform* self = transform();
    // Sections are stored in world space and the mesh in local space. Converting anew at each
    // build keeps laid sections in place while the object moves.
    localSpaceTransform = self->worldToLocalMatrix();
    SpaceTransform = self->localToWorldMatrix();
    if (Material* mat = trailMaterial.get()) mat->setMatrix(kObjectToWorld, SpaceTransform);

    const float half = height / 2.0f;
    for (size_t i = 0; i < n; ++i) {
        currentSection = sections[i];
        // Runs from 0 at the head to 1 at the tail: five sections give 0, 0.25, 0.5, 0.75 and 1.
        // The divisor is at least 1 because fewer than two sections returned earlier.
        const float p = i == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
        const Vector3 up = currentSection->upDir * half;
        vertices[2 * i] = localSpaceTransform.multiplyPoint3x4(currentSection->point - up);
        vertices[2 * i + 1] = localSpaceTransform.multiplyPoint3x4(currentSection->point + up);
        uv[2 * i] = Vector2{p, 0};
        uv[2 * i + 1] = Vector2{p, 1};
        const Color c = useKeyInfo ? GetKeyFramesColor(p) : Color::lerp(startColor, endColor, p);
        colors[2 * i] = c;
        colors[2 * i + 1] = c;
    }
    // Two triangles join each pair of neighbouring sections. Three sections give 12 indices: 0 1
    // 3, 0 3 2, then 2 3 5, 2 5 4.
    triangles.resize(6 * (n - 1));
    for (size_t k = 0; k + 1 < n; ++k) {
        const int32_t c = static_cast<int32_t>(2 * k);
        int32_t* tri = &triangles[6 * k];
        tri[0] = c;
        tri[1] = c + 1;
        tri[2] = c + 3;
        tri[3] = c;
        tri[4] = c + 3;
        tri[5] = c + 2;
    }
    if (!m) return;
    m->assignVertices(vertices);
    m->assignColors(colors);
    m->assignUV(0, uv);
    m->assignTriangles(triangles);
}

Color RibbonTrail::GetKeyFramesColor(float progress) const {
    const size_t m = lstKeyFrames.size();
    if (m == 0) return Color(1, 1, 1, 1);
    if (m == 1) return KeyColor(lstKeyFrames[0]);
    for (size_t k = 0; k + 1 < m; ++k) {
        const auto& a = lstKeyFrames[k];
        const auto& b = lstKeyFrames[k + 1];
        // The range excludes its upper end, so two keys at the same time point never match and the
        // division below is never by zero. Between keys at 0.2 and 0.6, progress 0.3 blends by
        // 0.25. Progress that no pair covers gives opaque white.
        if (a.m_fTimePoint <= progress && progress < b.m_fTimePoint)
            return Color::lerp(KeyColor(a), KeyColor(b),
                               (progress - a.m_fTimePoint) / (b.m_fTimePoint - a.m_fTimePoint));
    }
    return Color(1, 1, 1, 1);
}

void RibbonTrail::ClearSection() {
    for (TronTrailSection* s : sections) s->Destory();
    sections.clear();
    // It points at one of the sections just returned to the pool, so it must not outlive them.
    currentSection = nullptr;
}

void RibbonTrail::ClearMesh() {
    if (Mesh* m = mesh.get()) m->clear();
}

void RibbonTrail::ClearTrail() {
    _time = 0;
    // With a lifetime of 0 each section is gone by the next later step, so no strip forms until
    // SetTime or StartTrail sets a longer one.
    desiredTime = 0;
    ClearMesh();
    ClearSection();
}

void RibbonTrail::SetTime(float trailTime, float timeToTweenTo, float tweenSpeed) {
    if (!Finite({trailTime, timeToTweenTo, tweenSpeed}, "SetTime")) return;
    _time = trailTime;
    desiredTime = timeToTweenTo;
    timeTransitionSpeed = tweenSpeed;
    // Runs last, so a trailTime of 0 or less also overrides the timeToTweenTo just stored, leaving
    // desiredTime at 0.
    if (trailTime <= 0) ClearTrail();
}

void RibbonTrail::StartTrail(float timeToTweenTo, float fadeInTime) {
    if (!Finite({timeToTweenTo, fadeInTime}, "StartTrail")) return;
    desiredTime = timeToTweenTo;
    // Uses _time before it is raised below: from 0 to 1 with a fadeInTime of 0.5 gives a speed of
    // 2. When the target is already reached, the speed is kept.
    if (_time != timeToTweenTo) timeTransitionSpeed = std::fabs(timeToTweenTo - _time) / fadeInTime;
    if (_time <= 0) _time = 0.01f;
}

void RibbonTrail::FadeOut(float fadeTime) {
    if (!Finite({fadeTime}, "FadeOut")) return;
    desiredTime = 0;
    // A _time of 1 and a fadeTime of 0.25 give 4; with nothing left to fade, the old speed stays.
    if (_time > 0) timeTransitionSpeed = _time / fadeTime;
}
