/*
 * Runs a model's animation from creation to per-step playback. Creation indexes the bones by name,
 * gathers the effect parts below the root and picks an animation driver; play requests then become
 * tasks pushed to that driver. Start-up ends in FinishStartUp, reached at once on enabling or
 * after WaitReady has polled for the driver, and until then isInit keeps the per-step pass idle.
 * That pass turns the driver's current action and normalized time into a model frame and hands it
 * to the mesh, particle and ribbon tracks when it differs from the last one. The driver and the
 * parts are raw interface pointers, each paired with a weak component reference that tells whether
 * the pointer may still be used.
 */
#include "model_runtime/CVornManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Logger.h"
#include "core/Tool.h"
#include "engine/ClipState.h"
#include "engine/CloneMap.h"
#include "engine/LegacyAnimation.h"
#include "engine/MathUtil.h"
#include "engine/Mesh.h"
#include "engine/ParticleSystem.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Time.h"
#include "engine/TrailRenderer.h"
#include "engine/Transform.h"
#include "lua/LuaCallable.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "model_runtime/CvornAnimationFull.h"
#include "model_runtime/CvornAnimationUpperAndLower.h"
#include "units/ClientCharacter.h"

namespace {

// A string shorter than the prefix gives false: substr clamps the length, so the comparison sees
// the whole short string.
bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// Replaces left to right and resumes after each match in the source, so inserted text is not
// scanned again: "Bip01 L Hand" with "Bip01" to "Bip001" gives "Bip001 L Hand". The searched text
// must not be empty, because an empty match never advances i and the loop would not end.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    size_t i = 0;
    while (true) {
        size_t j = s.find(from, i);
        if (j == std::string_view::npos) break;
        out.append(s.substr(i, j - i)).append(to);
        i = j + from.size();
    }
    out.append(s.substr(i));
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts to unsigned char are required: tolower is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Pairs each found part with a weak reference to its component. The interfaces do not derive from
// Component, hence the cross-cast; a part that is no component is left out, since its lifetime
// could not be followed.
template <class I, class Ref>
void Collect(SceneObject* root, std::vector<Ref>& out) {
    out.clear();
    for (I* part : root->getAllInChildren<I>(true))
        if (auto* c = dynamic_cast<Component*>(part)) out.push_back({WeakRef<Component>(c), part});
}

}  // namespace

CVornManager::CVornManager() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

// The action list comes along with its weak clip references, while bInitAnimation and the driver
// start at their defaults, so the copy still runs InitAnimation and picks a driver on its own
// object.
CVornManager::CVornManager(const CVornManager& other)
    : Behaviour(other),
      _ResourceType(other._ResourceType),
      _Animal(other._Animal),
      FrameCount(other.FrameCount),
      _AniManeger(other._AniManeger),
      _buildcomplate(other._buildcomplate),
      updateBoxCollider(other.updateBoxCollider),
      _SkinMesh(other._SkinMesh) {
    // Runs after the members are initialised, so a patched constructor sees the copied settings
    // and adds to them.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

CVornManager::~CVornManager() = default;

// The copy constructor took these references as they were, pointing at the template's components.
// They are moved here to the matching ones of the copy, which would otherwise animate and measure
// the template.
void CVornManager::remapReferences(const CloneMap& map) {
    _Animal = map.remap(_Animal);
    map.remapAll(_SkinMesh);
}

// The interface pointer cannot tell when its object is gone, so the weak component reference
// decides whether it is handed out. Fetch the driver through here on each use instead of reading
// m_CvornMdx.
ICvornMdxAnimationInterface* CVornManager::CvornMdx() const {
    return m_driverComponent ? m_CvornMdx : nullptr;
}

void CVornManager::SetCvornMdx(ICvornMdxAnimationInterface* driver) {
    m_CvornMdx = driver;
    // A null driver, or one that is not a Component, leaves this reference empty, and CvornMdx()
    // then answers null.
    m_driverComponent = WeakRef<Component>(dynamic_cast<Component*>(driver));
}

// --- Creation ---------------------------------------------------------------------------------

void CVornManager::onCreated() {
    _starttime = Tool::m_startTimeMills;
    InitBindTransform();
    // Must come before the loops below, which walk the lists it fills; bCheckTrail at the end
    // depends on them too.
    CollectChildren();
    for (auto& g : customDBGroupName) {
        IVornCustomGroup* part = g.get();
        // Members without a group name are left out. Several members may share a name, so each
        // dictionary entry is a list of transforms.
        if (!part || part->VornGroupName().empty()) continue;
        m_customBoneDic[part->VornGroupName()].push_back(WeakRef<Transform>(g.component->transform()));
    }
    for (auto& m : _matEffectBases)
        if (auto* p = m.get()) p->OnInit();
    for (auto& t : _EffParticle)
        if (auto* p = t.get()) p->VornSetRoot(sceneObject());
    for (auto& s : showOrHideComs)
        if (auto* p = s.get()) p->Init();
    InitAnimation();
    bCheckTrail = !allTrailRenderer.empty();
}

// Walks the hierarchy depth first, parents before children. In the name dictionary the first
// object with a name wins, while for the bind parts the last match wins.
void CVornManager::InitBindTransform() {
    auto visit = [this](auto&& self, Transform* t) -> void {
        const std::string& name = t->sceneObject()->name();
        if (!m_bindTransDic.count(name)) {
            // Skeletons come with either prefix, so a bone is entered under both spellings: "Bip01
            // Head" can also be looked up as "Bip001 Head". The two tests cannot both match, as
            // the prefixes differ at their fifth character.
            if (StartsWith(name, "Bip01"))
                m_bindTransDic.emplace(ReplaceAll(name, "Bip01", "Bip001"), WeakRef<Transform>(t));
            else if (StartsWith(name, "Bip001"))
                m_bindTransDic.emplace(ReplaceAll(name, "Bip001", "Bip01"), WeakRef<Transform>(t));
            m_bindTransDic.emplace(name, WeakRef<Transform>(t));
        }
        // Both prefixes contain "01", so bones of either spelling pass. The tests run in order and
        // the first hit decides: "Bip01 L Finger1" and "Bip01 L Hand" both give the left hand, and
        // whichever is visited later keeps the slot.
        if (name.find("01") != std::string::npos) {
            int slot = -1;
            if (name.find("Spine1") != std::string::npos)
                slot = eEffectBindPart_Body;
            else if (name.find("Spine2") != std::string::npos)
                slot = eEffectBindPart_Back;
            else if (name.find("Prop1") != std::string::npos)
                slot = eEffectBindPart_Weapon;
            else if (name.find("L Finger1") != std::string::npos || name.find("L Hand") != std::string::npos)
                slot = eEffectBindPart_LeftHand;
            else if (name.find("R Finger1") != std::string::npos || name.find("R Hand") != std::string::npos)
                slot = eEffectBindPart_RightHand;
            if (slot >= 0) _bindbonespart[slot] = WeakRef<Transform>(t);
        }
        for (Transform* c : t->children()) self(self, c);
    };
    visit(visit, transform());
}

// Clears each list before filling it, so a second run would not double the entries. Parts are
// sorted by the kind they report, not by their type.
void CVornManager::CollectChildren() {
    SceneObject* root = sceneObject();
    _EffMesh.clear();
    _EffParticle.clear();
    _EffRibbon.clear();
    for (IVornModelTrack* t : root->getAllInChildren<IVornModelTrack>(true)) {
        auto* c = dynamic_cast<Component*>(t);
        if (!c) continue;
        TrackRef ref{WeakRef<Component>(c), t};
        switch (t->VornTrackKind()) {
            case IVornModelTrack::kMeshTrack:
                _EffMesh.push_back(ref);
                break;
            case IVornModelTrack::kParticleTrack:
                _EffParticle.push_back(ref);
                break;
            case IVornModelTrack::kRibbonTrack:
                _EffRibbon.push_back(ref);
                break;
        }
    }
    allparticleSystems.clear();
    for (ParticleSystem* p : root->getAllInChildren<ParticleSystem>(true)) allparticleSystems.emplace_back(p);
    allTrailRenderer.clear();
    for (TrailRenderer* t : root->getAllInChildren<TrailRenderer>(true)) allTrailRenderer.emplace_back(t);
    Collect<IVornMatEffect>(root, _matEffectBases);
    Collect<IVornDynamicBonesStatus>(root, dynamicBonesStatusInfos);
    Collect<IVornCustomGroup>(root, customDBGroupName);
    Collect<IVornShowOrHide>(root, showOrHideComs);
}

void CVornManager::InitAnimation() {
    PATCH_SLOT(kInitAnimation);
    SceneObject* obj = sceneObject();
    if (bInitAnimation || !obj || obj->isDestroyRequested()) return;
    // Set before the work starts because GetAniSquene, called below, runs InitAnimation while this
    // flag is false; setting it at the end would make the two call each other without end.
    bInitAnimation = true;

    ICvornMdxAnimationInterface* driver = nullptr;
    bool gpu = false;
    // The GPU-skinned driver is known by its type name: it lives apart, with the skinning kit.
    if (Component* c = obj->getByTypeName("CGPUAnimationCtrl"))
        if ((driver = dynamic_cast<ICvornMdxAnimationInterface*>(c))) gpu = true;
    if (gpu) {
        // Switches the model off frame-driven mode: FramePass then returns at once, IsValidAnimate
        // accepts any name, and no legacy component is fetched or added here.
        bUpdateFrame = false;
    } else if (auto* split = obj->get<CvornAnimationUpperAndLower>()) {
        // A template that carries the upper/lower driver plays its requests through it, so
        // upper-body requests reach the driver that reads them.
        driver = split;
    } else {
        auto* full = obj->get<CvornAnimationFull>();
        if (!full) full = obj->add<CvornAnimationFull>();
        driver = full;
    }
    SetCvornMdx(driver);

    if (bUpdateFrame) {
        if (!_Animal) {
            LegacyAnimation* a = obj->get<LegacyAnimation>();
            if (!a) a = obj->add<LegacyAnimation>();
            _Animal = a;
        }
        // Playback is to start from the driver's requests, not from the legacy component on its
        // own.
        _Animal->setPlayAutomatically(false);
        // Without an imported list, the actions are derived from the component's own clip states.
        // A state of 1.5 seconds becomes frames 0 to 45 at 30 frames a second.
        if (_AniManeger.empty()) {
            LegacyAnimation* a = _Animal.get();
            for (size_t i = 0; i < a->stateCount(); ++i) {
                ClipState* s = a->stateAt(i);
                // Queued clones are playback copies, not actions of their own, and a name already
                // listed is not added twice.
                if (!s || s->isQueuedClone() || GetAniSquene(s->name())) continue;
                AniSquene q;
                q._AniName = s->name();
                q._Clip = s->clip();
                q.startFrame = 0;
                q.EndFrame = MathUtil::toInt32(s->length() * 30.0f);
                _AniManeger.push_back(std::move(q));
            }
            // Drops the cached frame total, so GetFramCount sums the new list.
            nNumCount = -1;
        }
    }

    std::string first, idle;
    if (_Animal) {
        for (size_t i = 0; i < _AniManeger.size(); ++i) {
            AniSquene& a = _AniManeger[i];
            if (i == 0) first = a._AniName;
            AnimationClip* clip = a._Clip.get();
            if (!clip) {
                Logger::LogError("***************注意：动画文件丢失" + obj->name());
            } else {
                // The clip is a shared asset, so this wrap mode also reaches other models that use
                // the same clip.
                clip->setWrapMode(WrapMode::Once);
                // The state number is the position in the action list; an action whose clip is
                // missing still uses up its number, so the later ones keep theirs.
                driver->AddState(static_cast<int32_t>(i), clip, a._AniName);
            }
            if (EqualsIgnoreCase(a._AniName, "idle")) idle = a._AniName;
        }
    }
    // An action named "idle" in any letter case is preferred, the last such one if there are
    // several; otherwise the first in the list is taken, even if its clip is missing. A
    // GPU-skinned model with neither asks its driver.
    std::string def = !idle.empty() ? idle : first;
    if (def.empty() && gpu) def = driver->GetDefaultAnim();
    if (def.empty()) return;
    // Remembers the model's own default apart from tempDefultAnim, which callers can change;
    // onDisabled uses it to restore the default.
    recodeDefultAnimName = def;
    SetDefaultAnim(def);
}

// --- Readiness ---------------------------------------------------------------------------------

bool CVornManager::beReadyToUse() {
    PATCH_SLOT_R(bool, kbeReadyToUse);
    ICvornMdxAnimationInterface* d = CvornMdx();
    // A ready driver is not enough: isInit turns true only in FinishStartUp and drops again on
    // disabling and release.
    return d && d->beReadyToUse() && isInit;
}

void CVornManager::SetLoadFinish(std::function<void(SceneObject*)> callback) {
    PATCH_SLOT(kSetLoadFinish, callback);
    if (beReadyToUse()) {
        if (callback) callback(nullptr);
        return;
    }
    _onloaded = std::move(callback);
}

bool CVornManager::IsPrefab() {
    PATCH_SLOT_R(bool, kIsPrefab);
    return _ResourceType == FROMPREFAB;
}

void CVornManager::InitModelRotation(Transform* t) {
    PATCH_SLOT(kInitModelRotation, t);
    // Models built from data are turned by -90 degrees about X, prefabs get no rotation.
    if (t) t->setLocalEulerAngles(IsPrefab() ? Vector3{0, 0, 0} : Vector3{-90, 0, 0});
}

void CVornManager::InitModelRotation(Transform* t, float x, float y, float z) {
    PATCH_SLOT(kInitModelRotation_xyz, t, x, y, z);
    // For data models the given x is added to the -90 degree base turn, so x = 30 gives -60.
    // Prefabs ignore it and stay at zero.
    if (t) t->setLocalEulerAngles(IsPrefab() ? Vector3{0, 0, 0} : Vector3{x - 90, 0, 0});
}

void CVornManager::InitDynamicBonesStatusInfo(ClientCharacter* unit) {
    PATCH_SLOT(kInitDynamicBonesStatusInfo, unit);
    for (auto& d : dynamicBonesStatusInfos)
        if (auto* p = d.get()) p->InitPlayerID(unit);
}

void CVornManager::RefreshDynamicBonesStatusInfo() {
    PATCH_SLOT(kRefreshDynamicBonesStatusInfo);
    for (auto& d : dynamicBonesStatusInfos)
        if (auto* p = d.get()) p->RefreshStatus();
}

void CVornManager::OnRelease() {
    PATCH_SLOT(kOnRelease);
    // Stops the per-step pass at once; only a new FinishStartUp sets it again.
    isInit = false;
    if (ICvornMdxAnimationInterface* d = CvornMdx()) d->ResetAnimation();
    InitDynamicBonesStatusInfo(nullptr);
}

void CVornManager::onEnabled() {
    bUpdateTrail = true;
    isInit = false;
    ICvornMdxAnimationInterface* d = CvornMdx();
    if (d && d->beReadyToUse())
        FinishStartUp();
    else
        m_waitRoutine = startRoutine(WaitReady());
}

Routine CVornManager::WaitReady() {
    while (true) {
        // The driver is fetched anew on each turn, since it may be set, replaced or destroyed
        // between frames.
        ICvornMdxAnimationInterface* d = CvornMdx();
        if (d && d->beReadyToUse()) break;
        co_await Wait::nextFrame();
    }
    FinishStartUp();
}

// Callers must have seen a ready driver just before, as d is used without a null test.
void CVornManager::FinishStartUp() {
    // Set before the stored callback runs, so that beReadyToUse() already answers true inside it.
    isInit = true;
    // Frame 0 counts as delivered: an action starting at 0 sends its first VornFrame when the
    // frame moves on from 0. The VornModelStarted calls below prime the tracks instead.
    LastFrame = 0;
    ICvornMdxAnimationInterface* d = CvornMdx();
    // A default set while the driver was not ready yet (a copy whose driver is created after this
    // component) reaches the driver now.
    if (!tempDefultAnim.empty() && d->GetDefaultAnim() != tempDefultAnim)
        d->SetDefaultAnim(tempDefultAnim, 1.0f);
    d->ReStart();
    if (_onloaded) {
        // The callback is moved out and the member cleared before the call, so it runs once per
        // SetLoadFinish and the function object stays alive even if the call destroys this model.
        auto cb = std::move(_onloaded);
        _onloaded = nullptr;
        WeakRef<CVornManager> self(this);
        cb(nullptr);
        if (!self) return;  // the callback destroyed the model
    }
    for (auto& t : _EffParticle)
        if (auto* p = t.get()) p->VornModelStarted();
    for (auto& t : _EffMesh)
        if (auto* p = t.get()) p->VornModelStarted();
}

void CVornManager::onDisabled() {
    ClearAllTrailRenderer(false);
    ChangeAllParticleSpeed(1.0f);
    // A wait left running could finish start-up and set isInit on a disabled model.
    if (m_waitRoutine) stopRoutine(m_waitRoutine);
    m_waitRoutine = RoutineHandle();
    isInit = false;
    // Undoes a default chosen by a caller, so the next enabling starts from the model's own one.
    // The name is stored even when the driver is not ready, and FinishStartUp passes it on.
    if (bInitAnimation && !recodeDefultAnimName.empty() && recodeDefultAnimName != tempDefultAnim)
        SetDefaultAnim(recodeDefultAnimName);
}

// --- Actions -----------------------------------------------------------------------------------

const CVornManager::AniSquene* CVornManager::GetAniSquene(std::string_view name) {
    if (s_patch.IsPatched(kGetAniSquene)) [[unlikely]] {
        s_patch.Call(kGetAniSquene, this, name);
        // A replacement cannot hand back a record of the list; the look-up itself still answers.
    } else if (!bInitAnimation) {
        // Lets a look-up work before onCreated has run. The returned pointer refers into
        // _AniManeger and must not be kept across a change of that list.
        InitAnimation();
    }
    for (const AniSquene& a : _AniManeger)
        if (a._AniName == name) return &a;
    return nullptr;
}

bool CVornManager::IsValidAnimate(std::string_view name) {
    PATCH_SLOT_R(bool, kIsValidAnimate, name);
    // Without the frame pass the list is not consulted, so every name is accepted and judging it
    // is left to the driver.
    if (!bUpdateFrame) return true;
    return GetAniSquene(name) != nullptr;
}

std::vector<std::string> CVornManager::getAnimList() {
    PATCH_SLOT_R(std::vector<std::string>, kgetAnimList);
    std::vector<std::string> out;
    out.reserve(_AniManeger.size());
    for (const AniSquene& a : _AniManeger) out.push_back(a._AniName);
    return out;
}

int32_t CVornManager::GetFramCount() {
    PATCH_SLOT_R(int32_t, kGetFramCount);
    // A total of zero or less counts as not yet computed. Actions 0 to 30 and 40 to 100 add up to
    // 30 + 60 = 90. The sum is taken in 64 bits and clamped, so odd frame data cannot overflow it.
    if (nNumCount <= 0) {
        InitAnimation();
        int64_t sum = 0;
        for (const AniSquene& a : _AniManeger) sum += static_cast<int64_t>(a.EndFrame) - a.startFrame;
        nNumCount = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    }
    return nNumCount;
}

float CVornManager::GetClipAnimLength(std::string_view statename) {
    PATCH_SLOT_R(float, kGetClipAnimLength, statename);
    ICvornMdxAnimationInterface* d = CvornMdx();
    ClipState* s = d ? d->GetState(statename) : nullptr;
    return s ? s->length() : 0.0f;
}

// --- Play requests -----------------------------------------------------------------------------

ICvornMdxAnimationInterface* CVornManager::RequestDriver(std::string_view name) {
    ICvornMdxAnimationInterface* d = CvornMdx();
    if (!d) return nullptr;
    // Frame-driven models drop requests for actions they lack, silently and before a task is made.
    if (bUpdateFrame && (!_Animal || !IsValidAnimate(name))) return nullptr;
    return d;
}

std::unique_ptr<SPlayTask> CVornManager::NewTask(const std::string& name, int32_t animtype, int32_t bloop,
                                                 uint32_t uPlayerMode, float speed) {
    auto task = std::make_unique<SPlayTask>();
    task->strActionName = name;
    // Only the value 1 loops; other non-zero values do not.
    task->bLoopPlay = bloop == 1;
    // 0 leaves the upper body flag off, 1 sets it, 2 forces the full-body animation; other values
    // keep the task's defaults.
    if (animtype == 0)
        task->bUpperBody = false;
    else if (animtype == 1)
        task->bUpperBody = true;
    else if (animtype == 2)
        task->bForceFullAnim = true;
    task->dwPlayMode = uPlayerMode;
    // Zero means no speed was given and keeps the task's default speed.
    if (speed != 0.0f) task->fAnimSpeed = speed;
    return task;
}

SPlayTask::AnimCallBack CVornManager::BeginCallback() {
    // The driver holds the task and may start it later, so the callback keeps a weak reference and
    // does nothing once the model is gone.
    WeakRef<CVornManager> self(this);
    return [self](const std::string& action) {
        if (CVornManager* m = self.get()) m->OnReStartOtherComponentByAnimation(action);
    };
}

void CVornManager::SetAnimation(const std::string& name, int32_t animtype, int32_t bloop,
                                uint32_t uPlayerMode, float starttime, float _speed, float blendingRatio,
                                SPlayTask::AnimCallBack callback) {
    PATCH_SLOT(kSetAnimation, name, animtype, bloop, uPlayerMode, starttime, _speed, blendingRatio, callback);
    ICvornMdxAnimationInterface* d = RequestDriver(name);
    if (!d) return;
    auto task = NewTask(name, animtype, bloop, uPlayerMode, _speed);
    task->_CallBack = std::move(callback);
    task->_CallBegin = BeginCallback();
    task->dwStartTime = starttime;
    // The driver expects milliseconds: a blendingRatio of 0.25 gives 250.
    task->dwNeedBlendingTime = MathUtil::toUInt32(blendingRatio * 1000.0f);
    d->pushAnim(std::move(task));
}

void CVornManager::SetAnimCrossFade(const std::string& name, float Duratetime, int32_t animtype,
                                    int32_t bloop, uint32_t uPlayerMode, float _speed) {
    PATCH_SLOT(kSetAnimCrossFade, name, Duratetime, animtype, bloop, uPlayerMode, _speed);
    ICvornMdxAnimationInterface* d = RequestDriver(name);
    if (!d) return;
    // No begin callback is set here, so a cross-fade does not restart the particle tracks, unlike
    // SetAnimation and SetAnimImmediate.
    auto task = NewTask(name, animtype, bloop, uPlayerMode, _speed);
    task->dwNeedBlendingTime = MathUtil::toUInt32(Duratetime * 1000.0f);
    d->pushAnim(std::move(task));
}

void CVornManager::SetAnimImmediate(const std::string& name, int32_t animtype, int32_t bloop,
                                    uint32_t uPlayerMode, float _speed, SPlayTask::AnimCallBack callback) {
    PATCH_SLOT(kSetAnimImmediate, name, animtype, bloop, uPlayerMode, _speed, callback);
    ICvornMdxAnimationInterface* d = RequestDriver(name);
    if (!d) return;
    // Start time and blending time stay at the task's defaults, which is what sets this apart from
    // SetAnimation.
    auto task = NewTask(name, animtype, bloop, uPlayerMode, _speed);
    task->_CallBack = std::move(callback);
    task->_CallBegin = BeginCallback();
    d->pushAnim(std::move(task));
}

void CVornManager::PushAnimation(std::unique_ptr<SPlayTask> playTask) {
    if (s_patch.IsPatched(kPushAnimation)) [[unlikely]] {
        // The replacement only borrows the task; it is destroyed when this method returns.
        s_patch.Call(kPushAnimation, this, playTask.get());
        return;
    }
    if (!playTask) return;
    ICvornMdxAnimationInterface* d = RequestDriver(playTask->strActionName);
    if (!d) return;
    // Same rule as for cross-fades: only a task without blending restarts the particle tracks. A
    // begin callback already in such a task is overwritten, while a blended task keeps its own.
    if (playTask->dwNeedBlendingTime == 0) playTask->_CallBegin = BeginCallback();
    d->pushAnim(std::move(playTask));
}

void CVornManager::ClearAnim() {
    PATCH_SLOT(kClearAnim);
    if (ICvornMdxAnimationInterface* d = CvornMdx()) {
        d->ClearTask(0);
        d->ClearTask(1);
    }
}

void CVornManager::SetDefaultAnim(const std::string& name) {
    PATCH_SLOT(kSetDefaultAnim, name);
    // Stored first and without a check against the action list, so a name given before the driver
    // is ready is not lost: FinishStartUp compares it with the driver's and hands it over.
    tempDefultAnim = name;
    ICvornMdxAnimationInterface* d = CvornMdx();
    if (d && d->beReadyToUse()) d->SetDefaultAnim(name, 1.0f);
}

std::string CVornManager::GetDefaultAnim() {
    PATCH_SLOT_R(std::string, kGetDefaultAnim);
    // Makes sure the model has chosen its default before the answer is given. The result is the
    // name last requested here, not what the driver reports.
    InitAnimation();
    return tempDefultAnim;
}

void CVornManager::SetReplaceAnimation() {
    PATCH_SLOT(kSetReplaceAnimation);
    if (ICvornMdxAnimationInterface* d = CvornMdx()) d->SetReplaceAnimation();
}

std::string CVornManager::GetCurAnim() {
    PATCH_SLOT_R(std::string, kGetCurAnim);
    ICvornMdxAnimationInterface* d = CvornMdx();
    return d ? d->getCurrentAnim() : std::string();
}

float CVornManager::GetCurrentAnimTime() {
    PATCH_SLOT_R(float, kGetCurrentAnimTime);
    ICvornMdxAnimationInterface* d = CvornMdx();
    return d ? d->getCurrentAnimTime() : 0.0f;
}

float CVornManager::GetCurrnetAnimNormalizedTime() {
    PATCH_SLOT_R(float, kGetCurrnetAnimNormalizedTime);
    ICvornMdxAnimationInterface* d = CvornMdx();
    ClipState* s = d ? d->GetCurrentState() : nullptr;
    // The raw value, which can pass 1 when a clip repeats; FramePass does its own folding into the
    // clip.
    return s ? s->normalizedTime() : 0.0f;
}

float CVornManager::getCurrentAnimSpeed() {
    PATCH_SLOT_R(float, kgetCurrentAnimSpeed);
    ICvornMdxAnimationInterface* d = CvornMdx();
    return d ? d->getCurrentAnimSpeed() : 1.0f;
}

float CVornManager::getCurrentUpperAnimSpeed() {
    PATCH_SLOT_R(float, kgetCurrentUpperAnimSpeed);
    ICvornMdxAnimationInterface* d = CvornMdx();
    return d ? d->getCurrentUpperAnimSpeed() : 1.0f;
}

float CVornManager::getCurrentLowAnimSpeed() {
    PATCH_SLOT_R(float, kgetCurrentLowAnimSpeed);
    ICvornMdxAnimationInterface* d = CvornMdx();
    return d ? d->getCurrentLowAnimSpeed() : 1.0f;
}

void CVornManager::setCurrentAnimSpeed(float speed, bool isforceZero) {
    PATCH_SLOT(ksetCurrentAnimSpeed, speed, isforceZero);
    ICvornMdxAnimationInterface* d = CvornMdx();
    if (!d) return;
    // A plain zero is read as normal speed, so a caller must pass isforceZero to freeze the
    // animation. The upper and lower body setters below follow the same rule.
    if (speed == 0.0f && !isforceZero) speed = 1.0f;
    d->setCurrentAnimSpeed(speed);
}

void CVornManager::setCurrentUpperAnimSpeed(float speed, bool isforceZero) {
    PATCH_SLOT(ksetCurrentUpperAnimSpeed, speed, isforceZero);
    ICvornMdxAnimationInterface* d = CvornMdx();
    if (!d) return;
    if (speed == 0.0f && !isforceZero) speed = 1.0f;
    d->setCurrentUpperAnimSpeed(speed);
}

void CVornManager::setCurrentLowAnimSpeed(float speed, bool isforceZero) {
    PATCH_SLOT(ksetCurrentLowAnimSpeed, speed, isforceZero);
    ICvornMdxAnimationInterface* d = CvornMdx();
    if (!d) return;
    if (speed == 0.0f && !isforceZero) speed = 1.0f;
    d->setCurrentLowAnimSpeed(speed);
}

int32_t CVornManager::OnReStartOtherComponentByAnimation(const std::string& strActionName) {
    PATCH_SLOT_R(int32_t, kOnReStartOtherComponentByAnimation, strActionName);
    const AniSquene* a = GetAniSquene(strActionName);
    const int32_t key = a ? a->startFrame : 1;
    for (auto& t : _EffParticle)
        if (auto* p = t.get()) p->VornActionBegin(key);
    return 1;
}

// --- Per-step pass -----------------------------------------------------------------------------

void CVornManager::onFixedStep() {
    FixedUpdate();
}

void CVornManager::FixedUpdate() {
    PATCH_SLOT(kFixedUpdate);
    if (!isInit) return;
    const int frameIndex = Time::frameCount();
    // The fixed step can run several times within one rendered frame; only the first of them does
    // the work.
    if (frameIndex == _lastframeindex) return;
    _lastframeindex = frameIndex;

    if (bCheckTrail) {
        const Vector3 pos = transform()->position();
        const Vector3 d = pos - lastPosition;
        // Compares squared distances, so no root is needed; the limit is about 38.7 units between
        // two passes. A move of (30, 25, 0) gives 1525 and resets the trails, (30, 20, 0) gives
        // 1300 and does not. Without it a jump would draw a long streak.
        if (d.x * d.x + d.y * d.y + d.z * d.z >= 1500.0f) bUpdateTrail = true;
        lastPosition = pos;
    }
    if (bUpdateTrail) {
        bUpdateTrail = false;
        ClearAllTrailRenderer(true);
    }
    WeakRef<CVornManager> self(this);
    FramePass();
    if (!self) return;  // a track destroyed the model

    // Runs once, after the clock has moved on by more than 100 since creation. A trail object
    // whose whole name is a number carries its trail time there: "0.5" sets 0.5, while "trail1" is
    // left alone.
    if (!_trailstart && Tool::m_startTimeMills - _starttime > 100) {
        _trailstart = true;
        for (auto& ref : allTrailRenderer) {
            TrailRenderer* tr = ref.get();
            if (!tr) continue;
            const std::string& n = tr->sceneObject()->name();
            char* end = nullptr;
            const float v = n.empty() ? 0.0f : std::strtof(n.c_str(), &end);
            // The end test rejects names with text after the number, and isfinite rejects "inf"
            // and "nan", which strtof accepts.
            if (!n.empty() && end == n.c_str() + n.size() && std::isfinite(v)) tr->setTime(v);
        }
    }
    if (updateBoxCollider && !_SkinMesh.empty()) SynchronizeSkinBox();
    // Stored after the pass, because FramePass compares the new frame with the previous pass's
    // value.
    LastFrame = CurFrame;
}

void CVornManager::FramePass() {
    ICvornMdxAnimationInterface* d = CvornMdx();
    if (!bUpdateFrame || !_Animal || !d || !d->beReadyToUse()) return;
    // Kept as a copy for the whole pass, so all tracks get the same action name even if one of
    // them starts another action.
    const std::string name = d->getCurrentAnim();
    if (name.empty()) return;
    _AniOne = GetAniSquene(name);
    if (!_AniOne) return;
    const int32_t start = _AniOne->startFrame;
    const int32_t span = _AniOne->EndFrame - start;
    int32_t frame = start;
    // Set before the time is read, so an infinite time, which returns below, leaves the action's
    // first frame as the current one. A NaN time also gives the first frame but still goes on to
    // the tracks.
    CurFrame = start;
    if (ClipState* s = d->GetCurrentState()) {
        float t = s->normalizedTime();
        if (std::isinf(t)) return;
        if (!std::isnan(t)) {
            // Folds the time into one run of the clip. With start 100 and span 40, 2.25 becomes
            // 0.25 and frame 110, and -0.25 becomes 0.75 and frame 130. A whole number other than
            // zero, such as 2.0, means the end of a run and gives 140, not 100. A ClampForever
            // clip stays at 140 from 1.0 on.
            const float rem = std::fmod(t, 1.0f);
            if (t >= 1.0f && s->effectiveWrapMode() == WrapMode::ClampForever)
                t = 1.0f;
            else if (rem != 0.0f)
                t = rem < 0.0f ? rem + 1.0f : rem;  // a clip played backwards wraps into its own span
            else if (t != 0.0f)
                t = 1.0f;
            frame = start + MathUtil::toInt32(t * static_cast<float>(span));
        }
    }
    CurFrame = frame;
    // While the frame stands still, as with a slow or frozen clip, the tracks are not called
    // again.
    if (frame == LastFrame) return;
    WeakRef<CVornManager> self(this);
    for (size_t i = 0; i < _EffMesh.size() && self; ++i)
        if (auto* p = _EffMesh[i].get()) p->VornFrame(frame, name);
    for (size_t i = 0; i < _EffParticle.size() && self; ++i)
        if (auto* p = _EffParticle[i].get()) p->VornFrame(frame, name);
    for (size_t i = 0; i < _EffRibbon.size() && self; ++i)
        if (auto* p = _EffRibbon[i].get()) p->VornFrame(frame, name);
}
