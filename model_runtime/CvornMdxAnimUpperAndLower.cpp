/*
 * Drives the legs and the upper body from two separate request queues, the lower one on layer 0
 * and the upper one on layer 1, whose mask is built from the spine bone. pushAnim picks the queue
 * from the request's flags, and PlayAnim starts the action and records its name in LowerAnim or
 * UpperAnim. Whole-body actions travel through the lower queue and empty UpperAnim, which makes
 * the shared queries fall back to layer 0. onFrame advances the lower queue first and reaches the
 * upper one only if the lower branch lets it. oninitial must come first, since it creates the
 * layers and both queues.
 */
#include "model_runtime/CvornMdxAnimUpperAndLower.h"

#include <cmath>

#include "core/Logger.h"
#include "engine/CloneMap.h"
#include "engine/SceneObject.h"

namespace {
// Used for every cross-fade here: PlayAnim ignores the fade time it is given and looks only at its
// flag.
constexpr float kCrossfadeSeconds = 0.3f;
}

// The copied bone references still point at the source's bones until remapReferences translates
// them. Queues and current names start empty, so the copy needs its own oninitial.
CvornMdxAnimUpperAndLower::CvornMdxAnimUpperAndLower(const CvornMdxAnimUpperAndLower& o)
    : CvornMdxTaskController(o),
      KDefaultStateSpeed(o.KDefaultStateSpeed),
      m_nSpineBoneID(o.m_nSpineBoneID),
      m_nRightHandBoneID(o.m_nRightHandBoneID),
      m_nLeftHandBoneID(o.m_nLeftHandBoneID),
      m_nBackBoneID(o.m_nBackBoneID),
      nWeaponBoneID(o.nWeaponBoneID),
      nWeaponBone1ID(o.nWeaponBone1ID),
      nWeaponBone2ID(o.nWeaponBone2ID) {}

void CvornMdxAnimUpperAndLower::remapReferences(const CloneMap& map) {
    // A new bone field has to be added to this list as well as to the copy constructor, or a clone
    // would keep referring to the source's bone.
    for (WeakRef<Transform>* r : {&m_nSpineBoneID, &m_nRightHandBoneID, &m_nLeftHandBoneID, &m_nBackBoneID,
                                  &nWeaponBoneID, &nWeaponBone1ID, &nWeaponBone2ID})
        *r = map.remap(*r);
}

// Depth-first search: each parent is asked through find before its children are descended into in
// order, and the first match ends the search. If several bones share a name, child order can
// therefore decide which is returned. The result is null when none matches.
Transform* CvornMdxAnimUpperAndLower::DeepFindChild(Transform* parent, const std::string& targetName) {
    if (!parent) return nullptr;
    if (Transform* t = parent->find(targetName)) return t;
    for (size_t i = 0; i < parent->childCount(); ++i)
        if (Transform* t = DeepFindChild(parent->child(i), targetName)) return t;
    return nullptr;
}

Transform* CvornMdxAnimUpperAndLower::Find(const std::string& name) {
    SceneObject* o = sceneObject();
    return o ? DeepFindChild(o->transform(), name) : nullptr;
}

void CvornMdxAnimUpperAndLower::oninitial() {
    CvornMdxAnimCtrl* c = TakeComponent();
    Transform* root = sceneObject() ? sceneObject()->transform() : nullptr;
    Transform* spine = Find(m_nSpineBone);
    m_nSpineBoneID = spine;
    auto upper = std::make_shared<AvatarMask>();
    if (spine) {
        upper->addTransformPath(root, spine, true);
    } else {
        // An empty mask would let the upper layer drive the whole body; this one lets it drive none.
        Logger::LogError("CvornMdxAnimUpperAndLower: no bone {0} below {1}; upper-body actions move no bone",
                         m_nSpineBone, sceneObject() ? sceneObject()->name() : std::string());
        upper->addTransformPath("", false);
    }
    if (c) {
        // Masks and state lists are indexed by layer, so both vectors need as many entries as
        // there are layers: entry 0 is the lower body with an empty mask, entry 1 the upper body.
        c->setLayers(2);
        c->m_AvatarMask = std::vector<std::shared_ptr<AvatarMask>>{std::make_shared<AvatarMask>(), upper};
        c->m_StatesList = std::vector<EditorStateManager>(2);
    }
    m_TaskManager_upper = std::make_unique<SPlayTaskManager>();
    m_TaskManager_lower = std::make_unique<SPlayTaskManager>();
}

void CvornMdxAnimUpperAndLower::SetStatesCount(int32_t Count) {
    SetListCount(0, Count);
    SetListCount(1, Count);
}

void CvornMdxAnimUpperAndLower::AddState(int32_t index, AnimationClip* clip, const std::string& name) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!c) return;
    // Both layers get the same clip under the same name, so an action can play on either, and
    // pushAnim needs to check only layer 0 to know that a name exists.
    SetListEntry(0, index, clip, name);
    SetListEntry(1, index, clip, name);
    // The first state becomes the default and the current name of both layers, without a play call
    // here. Once LowerAnim is set, adding index 0 again leaves the default unchanged.
    if (index == 0 && LowerAnim.empty()) {
        c->setKDefaultStateName(name);
        LowerAnim = name;
        UpperAnim = name;
    }
}

void CvornMdxAnimUpperAndLower::SetDefaultAnim(const std::string& animname) {
    if (CvornMdxAnimCtrl* c = Ctrl()) c->setKDefaultStateName(animname);
}

std::string CvornMdxAnimUpperAndLower::DefaultName() const {
    CvornMdxAnimCtrl* c = Ctrl();
    return c ? c->KDefaultStateName() : std::string();
}

std::unique_ptr<State> CvornMdxAnimUpperAndLower::GetCurrentState() {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!c) return nullptr;
    // The upper action takes precedence. If its name is set but layer 1 has no such state, the
    // result is null; there is no second try on layer 0.
    if (!UpperAnim.empty()) return c->GetState(UpperAnim, 1);
    if (!LowerAnim.empty()) return c->GetState(LowerAnim, 0);
    return nullptr;
}

std::unique_ptr<State> CvornMdxAnimUpperAndLower::GetState(const std::string& statename) {
    CvornMdxAnimCtrl* c = Ctrl();
    return c ? c->GetState(statename, 0) : nullptr;
}

float CvornMdxAnimUpperAndLower::getCurrentAnimTime() {
    std::unique_ptr<State> s = GetCurrentState();
    return s ? s->normalizedTime() : 0.0f;
}

float CvornMdxAnimUpperAndLower::getAnimClipLength() {
    std::unique_ptr<State> s = GetCurrentState();
    return s ? s->length() : -1.0f;
}

// Uses the component without a null test, so callers must check it first, as PlayAnim does.
void CvornMdxAnimUpperAndLower::PlayOnLayer(int32_t layer, const std::string& name, bool crossfade,
                                            float speed) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (crossfade)
        c->CrossFade(layer, name, kCrossfadeSeconds);
    else
        c->Play(layer, name, speed);
}

// The result tells only that the component exists; it does not report whether the named state was
// found.
bool CvornMdxAnimUpperAndLower::PlayAnim(const std::string& AniName, bool NeedCrossfade, float,
                                         int32_t animtype, float speed) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!c) return false;
    switch (animtype) {
        case AnimChannel_Lower:
            LowerAnim = AniName;
            PlayOnLayer(0, AniName, NeedCrossfade, speed);
            break;
        case AnimChannel_Upper:
            UpperAnim = AniName;
            PlayOnLayer(1, AniName, NeedCrossfade, speed);
            break;
        case AnimChannel_All:
            // Layer 1 has to stop, or its action would go on covering the spine during the
            // whole-body one. With UpperAnim empty, the current state and speed are then read from
            // layer 0.
            UpperAnim.clear();
            LowerAnim = AniName;
            c->Stop(1);
            PlayOnLayer(0, AniName, NeedCrossfade, speed);
            break;
        default:
            break;
    }
    return true;
}

void CvornMdxAnimUpperAndLower::pushAnim(std::unique_ptr<SPlayTask> task) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!task || !c || !m_TaskManager_upper || !m_TaskManager_lower) return;
    std::unique_ptr<State> s = c->GetState(task->strActionName, 0);
    if (!s) return;
    s->setWrapMode(task->IsHoldMode() ? WrapMode::ClampForever : WrapMode::Once);
    if (task->strActionName == DefaultName()) KDefaultStateSpeed = task->fAnimSpeed;
    int32_t animtype = AnimChannel_Lower;
    SPlayTaskManager* queue = m_TaskManager_lower.get();
    // The whole-body flag wins over the upper-body flag, and such a request keeps the lower queue,
    // so it takes its turn among the leg actions.
    if (task->bForceFullAnim) {
        animtype = AnimChannel_All;
    } else if (task->bUpperBody) {
        animtype = AnimChannel_Upper;
        queue = m_TaskManager_upper.get();
    }
    SPlayTask* raw = task.get();
    queue->PushBodyAnim(std::move(task));
    ++m_queueVersion;
    // Each queue is counted alone: an upper request starts at once when it is the first in its
    // queue, even with two lower requests waiting.
    if (queue->GetBodyAnimCount() == 1)
        PlayAnim(raw->strActionName, raw->dwNeedBlendingTime != 0, 0.0f, animtype, raw->PlaySpeed());
}

// 0 selects the lower queue and 1 the upper; other values do nothing. The playing action is not
// stopped, only its successors are dropped.
void CvornMdxAnimUpperAndLower::ClearTask(int32_t layers) {
    SPlayTaskManager* q = layers == 0   ? m_TaskManager_lower.get()
                          : layers == 1 ? m_TaskManager_upper.get()
                                        : nullptr;
    if (!q) return;
    q->clearBodyAnimTasks();
    ++m_queueVersion;
}

SPlayTask* CvornMdxAnimUpperAndLower::getCurrentAnimSPlayTask() {
    if (!UpperAnim.empty()) return Head(m_TaskManager_upper);
    if (!LowerAnim.empty()) return Head(m_TaskManager_lower);
    return nullptr;
}

float CvornMdxAnimUpperAndLower::getCurrentAnimSpeed() {
    std::unique_ptr<State> s = GetCurrentState();
    return s ? s->speed() : 1.0f;
}

void CvornMdxAnimUpperAndLower::setCurrentAnimSpeed(float speed) {
    setCurrentLowAnimSpeed(speed);
    setCurrentUpperAnimSpeed(speed);
}

// During a whole-body action UpperAnim is empty, so this reports the speed of the layer 0 action.
float CvornMdxAnimUpperAndLower::getCurrentUpperAnimSpeed() {
    CvornMdxAnimCtrl* c = Ctrl();
    std::unique_ptr<State> s = c && !UpperAnim.empty() ? c->GetState(UpperAnim, 1) : nullptr;
    return s ? s->speed() : getCurrentAnimSpeed();
}

float CvornMdxAnimUpperAndLower::getCurrentLowAnimSpeed() {
    CvornMdxAnimCtrl* c = Ctrl();
    std::unique_ptr<State> s = c && !LowerAnim.empty() ? c->GetState(LowerAnim, 0) : nullptr;
    return s ? s->speed() : getCurrentAnimSpeed();
}

void CvornMdxAnimUpperAndLower::SetStateSpeed(std::unique_ptr<State> s, float speed) {
    if (!s || !std::isfinite(speed)) return;
    s->setSpeed(speed);
    // Changing the speed while the default action plays also sets the speed onFrame uses when it
    // next returns to that action.
    if (s->name() == DefaultName()) KDefaultStateSpeed = speed;
}

void CvornMdxAnimUpperAndLower::setCurrentUpperAnimSpeed(float speed) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (c && !UpperAnim.empty()) SetStateSpeed(c->GetState(UpperAnim, 1), speed);
}

void CvornMdxAnimUpperAndLower::setCurrentLowAnimSpeed(float speed) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (c && !LowerAnim.empty()) SetStateSpeed(c->GetState(LowerAnim, 0), speed);
}

// A name that is not found stores null over the earlier reference. Hands are looked up by the
// finger names here, but by the hand bone names for monsters, whose back bone is left as it was.
void CvornMdxAnimUpperAndLower::BindPlayerBones() {
    m_nSpineBoneID = Find(m_nSpineBone);
    m_nRightHandBoneID = Find(m_nRightFinger);
    m_nLeftHandBoneID = Find(m_nLeftFinger);
    m_nBackBoneID = Find(m_nBackBone);
}

void CvornMdxAnimUpperAndLower::BindMonsterBones() {
    m_nSpineBoneID = Find(m_nSpineBone);
    m_nRightHandBoneID = Find(m_nRightHandBone);
    m_nLeftHandBoneID = Find(m_nLeftHandBone);
}

void CvornMdxAnimUpperAndLower::BindWeaponBones() {
    // These look up the spine and hand names, not the weapon bone names: what the weapon fields
    // have always held.
    nWeaponBoneID = Find(m_nSpineBone);
    nWeaponBone1ID = Find(m_nRightHandBone);
    nWeaponBone2ID = Find(m_nLeftHandBone);
}

void CvornMdxAnimUpperAndLower::onFrame() {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!m_beReadyToUse || !c || !m_TaskManager_lower || !m_TaskManager_upper) return;

    // Lower layer; while its action runs, neither layer advances.
    if (!LowerAnim.empty() && !c->CheckLayerStatesIsDone(LowerAnim, 0)) return;
    SPlayTask* lower = Head(m_TaskManager_lower);
    if (lower && lower->bLoopPlay) {
        if (lower->IsHoldMode()) {
            if (std::unique_ptr<State> s = GetCurrentState()) s->setSpeed(0.0f);
        } else {
            c->Rewind(0);
        }
        // A looping leg action stays at the head yet lets the upper queue advance below; a
        // whole-body one ends the frame, as it owns both layers.
        if (lower->bForceFullAnim) return;
    } else if (lower && lower->IsHoldMode()) {
        if (std::unique_ptr<State> s = GetCurrentState()) s->setSpeed(0.0f);
        return;
    } else {
        m_TaskManager_lower->RemoveCurrAnim();
        ++m_queueVersion;
        if (SPlayTask* next = Head(m_TaskManager_lower)) {
            const bool whole = next->bForceFullAnim;
            PlayAnim(next->strActionName, next->dwNeedBlendingTime != 0, 0.0f,
                     whole ? AnimChannel_All : AnimChannel_Lower, next->PlaySpeed());
            // PlayAnim has just emptied UpperAnim, so the test below would pass and the next upper
            // request would start over the new whole-body action.
            if (whole) return;
        } else {
            // Also restarts the default action each time it finishes with nothing queued.
            PlayAnim(DefaultName(), true, 0.0f, AnimChannel_Lower, KDefaultStateSpeed);
        }
    }

    // Upper layer.
    if (!UpperAnim.empty() && !c->CheckLayerStatesIsDone(UpperAnim, 1)) return;
    m_TaskManager_upper->RemoveCurrAnim();
    ++m_queueVersion;
    // The upper body has no default action of its own: with its queue empty, layer 1 is stopped
    // and layer 0 is left to move the whole body.
    if (SPlayTask* next = Head(m_TaskManager_upper))
        PlayAnim(next->strActionName, next->dwNeedBlendingTime != 0, 0.0f, AnimChannel_Upper, 1.0f);
    else
        c->Stop(1);
}
