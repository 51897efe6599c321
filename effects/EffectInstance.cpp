// An effect instance's life: pooled set-up, the model request and its arrival, the start, the
// per-frame step, the clips (born, idle or default, dead), play over and death, visibility and
// the release back to the pool.
#include "effects/EffectInstance.h"

#include <algorithm>
#include <cctype>

#include "core/ClassObjPool.h"
#include "core/GamePoolManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "effects/LineEffect.h"
#include "effects/RenderQueueSetting.h"
#include "engine/Collider.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CVornManagerHelper.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace {
// Walks the whole subtree, so child renderers change layer together with their root. A null object
// or a negative layer changes nothing.
void SetLayerDeep(SceneObject* o, int layer) {
    if (!o || layer < 0) return;
    o->setLayer(layer);
    Transform* t = o->transform();
    for (size_t i = 0; i < t->childCount(); ++i) SetLayerDeep(t->child(i)->sceneObject(), layer);
}
}  // namespace

EffectInstance::EffectInstance() {
    if (s_patch.IsPatched(kctor)) [[unlikely]]
        s_patch.Call(kctor, this);
}

EffectInstance::~EffectInstance() = default;

EffectInstance* EffectInstance::Get() {
    if (s_patch.IsPatched(kGet)) [[unlikely]]
        return s_patch.Invoke<EffectInstance*>(kGet);
    return ClassObjPool<EffectInstance>::Get();
}

SceneObject* EffectInstance::gameObject() const {
    PATCH_SLOT_GET(SceneObject*, kget_gameObject);
    return _gameObject.get();
}

void EffectInstance::setGameObject(SceneObject* o) {
    PATCH_SLOT(kset_gameObject, o);
    _gameObject = o;
}

Transform* EffectInstance::transform() const {
    PATCH_SLOT_GET(Transform*, kget_transform);
    SceneObject* o = _gameObject.get();
    return o ? o->transform() : nullptr;
}

bool EffectInstance::enabled() const {
    PATCH_SLOT_GET(bool, kget_enabled);
    return _enabled;
}

CVornManager* EffectInstance::vorn() const {
    PATCH_SLOT_GET(CVornManager*, kget_vornManager);
    return m_vornManager.get();
}

// True when at least one of the given bits is set, not when all are; CheckIsPlayOver relies on
// this to test two end marks in one call.
bool EffectInstance::HasProperty(uint32_t bits) const {
    PATCH_SLOT_GET(bool, kHasProperty, bits);
    return CFlag::HasFlag(InstProperty, bits);
}

void EffectInstance::SetProperty(uint32_t bits, bool on) {
    PATCH_SLOT(kSetProperty, bits, on);
    InstProperty = CFlag::ToggleFlag<uint32_t>(InstProperty, bits, on);
}

uint32_t EffectInstance::Now() const {
    return TimeManager::Instance()->m_uAccTime;
}

// Without an effect the speed is 0, so the scale has nothing to act on.
float EffectInstance::Speed() const {
    return (_effect ? _effect->GetFlySpeed() : 0.0f) * m_fFlySpeedScale;
}

// Registers an animation queue id before a model exists, so that clips asked for early can be kept
// under that id.
void EffectInstance::OnInit() {
    PATCH_SLOT(kOnInit);
    EffectNode::OnInit();
    renderObj = nullptr;
    RegisterVornManagerID();
    InstProperty = 0;
    m_MinX = m_MinY = m_MaxX = m_MaxY = 0;
    fActionSpeed = 1;
    lastActionName.clear();
    lastActionSpeed = 1;
    lastActionLoop = false;
    bDelayRotate = false;
}

// Copies the record's values into the instance, where they can change during play without touching
// the shared record. Without a record the old values stay. A record scale of 0.5 in an effect
// scaled by 2 gives fScale 1.
void EffectInstance::InitData() {
    PATCH_SLOT(kInitData);
    if (!data) return;
    fScale = data->fScale * (_effect ? _effect->m_Scale : 1.0f);
    dwFadeTime = data->dwFadeTime;
    dwPlayOverRenderTime = data->dwPlayOverRenderTime;
    m_bAlwaysShow = data->bAlwaysShow;
    dwInstLife = data->dwLife;
    nTrackType = data->nTrackType;
    nAction = data->nAction;
    fAngle = data->fAngle;
    fGravityX = data->fGravityX;
    fGravityZ = data->fGravityZ;
    bDelayRotate = data->bDelayRotate;
    m_fTransparent = 1;
    fCameraDirOffset = _effect && _effect->effectData ? _effect->effectData->fCameraDirOffset : 0.0f;
}

// Looks a unit up only when its reference is empty and its id is not 0, so a unit already held is
// kept. Update empties both references first to force a new lookup.
void EffectInstance::InitPlayer() {
    PATCH_SLOT(kInitPlayer);
    ClientCharacterManager* units = ClientCharacterManager::Instance();
    if (!pSrc && uSrcID != 0) pSrc = UnitRef(units->GetClientCharacter(uSrcID));
    if (!pDst && uDstID != 0) pDst = UnitRef(units->GetClientCharacter(uDstID));
}

void EffectInstance::InitPlayer(uint32_t srcID, uint32_t dstID) {
    PATCH_SLOT(kInitPlayer_ids, srcID, dstID);
    uSrcID = srcID;
    uDstID = dstID;
    InitPlayer();
}

// ---- model ----

void EffectInstance::InitModel(const std::string& path) {
    // Backslashes become slashes, and a path not yet under the resource root gets the effect
    // folder in front: "fire\boom" becomes "GameResources/prefabs/effect/fire/boom". The
    // lower-case copy serves only the prefix test; the path itself keeps its letter case.
    PATCH_SLOT(kInitModel, path);
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    std::string lower = p;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("gameresources/", 0) != 0) p = "GameResources/prefabs/effect/" + p;
    modelPath = p;
    GamePoolManager* pool = GamePoolManager::Instance();
    // An earlier request still under way is cancelled, so its model cannot arrive after the newer
    // one was asked for.
    if (loadGameID != 0) {
        pool->UnRegisterLoadCallBack(loadGameID);
        loadGameID = 0;
    }
    // The instance may go back to its pool before the model comes: the reference tells.
    PooledRef<EffectInstance> self(this);
    loadGameID = pool->GetBattlePoolItem(p, [self](SceneObject* model) {
        // When the instance has gone back to its pool meanwhile, nobody else would own the model,
        // so it is returned here.
        if (EffectInstance* i = self.get()) {
            i->LoadModleCallBack(model);
        } else if (model) {
            GamePoolManager::Instance()->DespawnBattlePoolItem(model);
        }
    });
}

// Takes over the model: attaches it under the instance object, resets its placement, sets up its
// manager and then shows it. On the early exits a model that did arrive goes back to its pool,
// because modelObj does not hold it yet.
void EffectInstance::LoadModleCallBack(SceneObject* model) {
    PATCH_SLOT(kLoadModleCallBack, model);
    loadGameID = 0;
    if (!data) {
        if (model) GamePoolManager::Instance()->DespawnBattlePoolItem(model);
        return;
    }
    if (!model) return;
    SceneObject* obj = _gameObject.get();
    if (!obj) {  // the instance object is gone: nothing to put the model under
        GamePoolManager::Instance()->DespawnBattlePoolItem(model);
        return;
    }
    // Update may already have run without a model and marked the clip choice as done; clearing the
    // mark makes it choose again, now with a manager.
    m_playbron = false;
    modelObj = model;
    ++s_modelsAttached;
    // The model stays inactive until parent, layer, rotation and speed are set, so it is not seen
    // half prepared.
    model->setActive(false);
    CVornManager* vm = model->get<CVornManager>();
    if (!vm && model->transform()->childCount() > 0)
        vm = model->transform()->child(0)->sceneObject()->get<CVornManager>();
    m_vornManager = vm;
    // Bones found earlier belong to a previous model, so the lookup has to start again.
    bBonesLooked = false;
    iBoneIndex1 = nullptr;
    iBoneIndex2 = nullptr;

    Transform* mt = model->transform();
    // The local values are zeroed after the parent is set, which puts the model exactly on the
    // instance object.
    mt->setParent(obj->transform(), false);
    mt->setLocalEulerAngles({0, 0, 0});
    mt->setLocalScale({1, 1, 1});
    mt->setLocalPosition({0, 0, 0});
    // The search starts at the instance object and therefore has to follow the attachment above.
    renderObj = obj->getInChildren<Renderer>(true);
    if (auto* box = model->get<BoxCollider>()) box->setEnabled(false);
    if (_effect) _effect->RefreshSortingOrder();
    SetLayerDeep(model, obj->layer());
    m_lineEffect = model->get<LineEffect>();

    if (vm) {
        vm->InitDynamicBonesStatusInfo(nullptr);
        PooledRef<EffectInstance> self(this);
        // With notSetRotate the usual model rotation is skipped, because the effect's own angles
        // are applied further down.
        if (!(_effect && _effect->notSetRotate)) {
            const bool faceCamera = _effect && _effect->effectData && _effect->effectData->bFaceToCamera;
            if (faceCamera)
                vm->InitModelRotation(mt, 0, -90, 0);
            else
                vm->InitModelRotation(mt);
        }
        // SetActionSpeed may have been called before the model came, when it could only store the
        // value; the stored speed is applied here.
        vm->ChangeAllParticleSpeed(fActionSpeed);
        // The manager may finish loading after the instance was released, so the callback also
        // goes through a pooled reference.
        vm->SetLoadFinish([self](SceneObject*) {
            if (EffectInstance* i = self.get()) i->OnAnimationInitCallback();
        });
    } else {
        // Without a manager there is no loading to wait for, so the final set-up runs at once.
        OnAnimationInitCallback();
    }
    model->setActive(true);
    // An order kept from before the model arrived is applied now; 0 means that there is none.
    if (cachesortingOrder != 0) RenderInUI(cachesortingOrder);
    // The flag lives on the effect and is used up here, so the given angles are applied once,
    // after the model's angles were zeroed above.
    if (_effect && _effect->notSetRotate) {
        _effect->notSetRotate = false;
        mt->setLocalEulerAngles(_effect->setEulerAngles);
    }
    UpdateEffectRanderMaskRange();
}

// Gives the queued clips their manager: PushAnimationQueue uses the same id under which
// SetAnimImmediate left them while the manager was not ready.
void EffectInstance::OnAnimationInitCallback() {
    PATCH_SLOT(kOnAnimationInitCallback);
    PushAnimationQueue();
    InitBoneDyeRender();
}

// ---- start and the per-frame step ----

void EffectInstance::TryStart() {
    // Resets the clocks and the clip state but plays nothing itself; the first Update at or after
    // the born time picks the clip. The born time comes from the effect, so the effect must have
    // set its times before it starts its instances.
    PATCH_SLOT(kTryStart);
    bInitFramCount = false;
    _enabled = true;
    dwBornTime = _effect ? _effect->m_dwBornTime : 0;
    // Taken before InitRotation runs, so it holds the rotation the object had at the start.
    if (Transform* t = transform()) m_BornRotation = t->rotation();
    dwPlayOverTime = 0;
    dwLastUpdatePassTime = 0;
    dwPassTime = 0;
    dwLastUpdateTime = 0;
    m_playbron = false;
    m_bShowModel = true;
    bPlayDeadAni = false;
    m_strDefaultAnim.clear();
    // InitRotation comes after InitData, so that it works with this record's values and not with
    // older ones.
    InitData();
    InitRotation();
}

// One frame in fixed order: find the units, wait for the born time, choose the first clip, test
// for the end, decide visibility, then place, scale and link. Each early return leaves the later
// steps undone for that frame.
void EffectInstance::Update(float deltaTime) {
    PATCH_SLOT(kUpdate, deltaTime);
    if (!_enabled || m_isDead) return;
    const uint32_t now = Now();
    // Dropping the references makes InitPlayer search by id again. A unit that has left then shows
    // as an empty reference beside a non-zero id, which CheckIsDead and the hiding rule below look
    // for.
    pSrc = UnitRef();
    pDst = UnitRef();
    InitPlayer();
    SetFramCount(deltaTime);
    // Before its born time the instance stays hidden, and with bDelayRotate its rotation is worked
    // out anew in every waiting frame.
    if (now < dwBornTime) {
        if (bDelayRotate) InitRotation();
        SetModelRender(false);
        return;
    }
    CVornManager* vm = vorn();
    // Runs once per start and once more when a model arrives. A "born" clip goes before "idle"; a
    // model without "idle" plays its default clip.
    if (!m_playbron) {
        if (vm && data) {
            const bool forever = data->bLoopForever;
            ClearAnimationQueue();
            if (vm->IsValidAnimate("idle")) {
                bPlayIsDestory = !forever;
                strAnimationSign = "idle";
                if (vm->IsValidAnimate("born"))
                    PlayAnimate("born", false, eNormalPlay, 1, false, 0);
                else
                    PlayAnimate("idle", forever, forever ? eNormalPlay : eHoldOnLastFrame, fActionSpeed,
                                false, 0);
            } else {
                m_strDefaultAnim = vm->GetDefaultAnim();
                const float length = vm->GetClipAnimLength(m_strDefaultAnim);
                float start = 0;
                const uint32_t since = now - dwBornTime;
                // A model that arrives late joins its default clip part way through: 600 ms after
                // birth with a 2 s clip gives 0.6 / 2 = 0.3. Delays up to 100 ms start at 0.
                if (since > 100 && length > 0) start = static_cast<float>(since) * 0.001f / length;
                bPlayIsDestory = !forever;
                strAnimationSign = m_strDefaultAnim;
                PlayAnimate(m_strDefaultAnim, forever, forever ? eNormalPlay : eHoldOnLastFrame, fActionSpeed,
                            false, start);
            }
        }
        // Set even when no manager was there; LoadModleCallBack clears it again.
        m_playbron = true;
    }
    // Being over is not yet being dead: the dead clip or the fade still runs, and the instance
    // dies only once CheckIsDead agrees. Until then these steps repeat each frame.
    if (CheckIsPlayOver(now)) {
        UpdateDeadFollowEffect();
        PlayDeadAnim();
        if (CheckIsDead(now)) setIsDead(true);
        return;
    }
    // Catches an instance whose play is not over but which is already marked dead.
    if (CheckIsDead(now)) {
        setIsDead(true);
        return;
    }
    // Visibility from the source unit.
    ClientCharacter* src = pSrc.get();
    // Without a source, with a bullet as source or with the always-show setting, the instance
    // stays visible. Otherwise it hides when the source is dead or hidden, or when a target id is
    // set but that unit is not found.
    bool hide = false;
    if (!src || src->IsBullet() || m_bAlwaysShow) {
        hide = false;
    } else if (src->IsDead() || src->HasPlayerProperty(PROPERTY_HIDE)) {
        hide = true;
    } else {
        hide = uDstID != 0 && !pDst;
    }
    SetProperty(eInstanceProperty_ParentHide, hide);
    // Hiding by layer keeps the object active, so coming back does not restart the clip as
    // SetModelRender would.
    SetModelLayer(!hide);
    // An arrived instance is no longer placed, scaled or linked, and this function leaves its
    // render state as it is.
    if (HasProperty(eInstanceProperty_Arrived)) return;

    SetModelRender(true);
    const uint32_t passed = now - dwBornTime;
    // Share of the life that has passed, from 0 to 1. With a life of 4000 ms, 1000 ms give 0.25,
    // and scales from 1 to 3 then give 0.25 * 3 + 0.75 * 1 = 1.5. A life of 0 gives 1, the end
    // scale.
    float t = dwInstLife == 0 ? 1.0f : std::clamp(static_cast<float>(passed) / dwInstLife, 0.0f, 1.0f);
    if (data && data->iScaleUpdate) fScale = t * data->fScaleE + (1 - t) * data->fScaleS;
    float factor = 1;
    // The target's scale is preferred; the source's counts only when there is no target.
    if (data && data->bUseBindEffectScale) {
        if (ClientCharacter* d = pDst.get())
            factor = d->GetScale();
        else if (src)
            factor = src->GetScale();
    }
    // False ends the frame here, and the last-update times below then keep their old values.
    if (!UpdatePlacement(passed, now)) return;
    UpdateCameraDirOffset();
    SetEffectDynamicTilling();
    SetScale(factor * fScale);
    UpdateLink(passed);
    // Written last, so that the placement step above still finds the previous frame's times.
    dwLastUpdatePassTime = passed;
    dwLastUpdateTime = now;
}

void EffectInstance::Restart() {
    PATCH_SLOT(kRestart);
    // A finished instance plays again: its end marks and dead flag are cleared, since with them
    // its play would count as over at once and it would die in the same update.
    SetProperty(eInstanceProperty_PlayOver | eInstanceProperty_Manual, false);
    m_isDead = false;
    dwDeadTime = 0;
    m_playbron = false;
    m_dwFlags = 0;
    nNumLoop = 1;
    fActionSpeed = 1;
    TryStart();
    // Tested after TryStart, because InitData has just loaded nAction from the record. A spray has
    // to be put back at its bind point before it plays again.
    if (nAction == eActionSpray) {
        const Vector3 p = GetBindPosition();
        SetPosition(p);
        SetProperty(eInstanceProperty_CameraOffseted, false);
    }
}

// ---- clips ----

void EffectInstance::PlayAnimate(const std::string& name, bool loop, PlayStateEnum mode, float speed,
                                 bool clearAnim, float fStartPercent) {
    // Remembers the clip, its speed and its loop setting, so that SetModelRender can play it again
    // when a hidden model reappears.
    PATCH_SLOT(kPlayAnimate, name, loop, static_cast<int32_t>(mode), speed, clearAnim, fStartPercent);
    if (clearAnim) ClearAnimationQueue();
    lastActionName = name;
    lastActionSpeed = speed;
    lastActionLoop = loop;
    PooledRef<EffectInstance> self(this);
    SetAnimImmediate(
        name, 2, loop ? 1 : 0, mode, speed,
        [self](const std::string& n) {
            if (EffectInstance* i = self.get()) i->PlayAnimationFinish(n);
        },
        fStartPercent);
}

void EffectInstance::SetAnimImmediate(const std::string& name, int32_t animtype, int32_t bloop,
                                      PlayStateEnum mode, float speed, SPlayTask::AnimCallBack callback,
                                      float fStartPercent) {
    PATCH_SLOT(kSetAnimImmediate, name, animtype, bloop, static_cast<int32_t>(mode), speed, fStartPercent);
    CVornManager* vm = vorn();
    // A manager that is missing or not ready cannot take the clip, so the helper receives it under
    // this instance's queue id.
    if (vm && vm->beReadyToUse())
        vm->SetAnimation(name, animtype, bloop, mode, fStartPercent, speed, 0, std::move(callback));
    else
        CVornManagerHelper::Instance()->SetAnimation(m_nVornManagerID, name, animtype, bloop, mode,
                                                     fStartPercent, speed, 0, std::move(callback));
}

void EffectInstance::SetAnimCrossFade(const std::string& name, float Duratetime, int32_t animtype,
                                      int32_t bloop, PlayStateEnum mode, float speed) {
    // Takes no finish callback and does not record the clip, so PlayAnimationFinish is not told of
    // its end and SetModelRender does not replay it.
    PATCH_SLOT(kSetAnimCrossFade, name, Duratetime, animtype, bloop, static_cast<int32_t>(mode), speed);
    if (CVornManager* vm = vorn())
        vm->SetAnimCrossFade(name, Duratetime, animtype, bloop, mode, speed);
    else
        CVornManagerHelper::Instance()->SetAnimCrossFade(m_nVornManagerID, name, Duratetime, animtype, bloop,
                                                         mode, speed);
}

int32_t EffectInstance::PlayAnimationFinish(const std::string& animationName) {
    PATCH_SLOT_R(int32_t, kPlayAnimationFinish, animationName);
    // Only the end of "dead" matters here. The property test keeps the first end time, since a
    // later one would push back the death that CheckIsDead counts from it.
    if (animationName == "dead" && !HasProperty(eInstanceProperty_PlayOver)) {
        dwPlayOverTime = Now();
        SetProperty(eInstanceProperty_PlayOver, true);
    }
    return 0;
}

void EffectInstance::ClearAnimationQueue() {
    PATCH_SLOT(kClearAnimationQueue);
    if (CVornManager* vm = vorn()) CVornManagerHelper::Instance()->ClearAnimationQueue(m_nVornManagerID, vm);
}

void EffectInstance::PushAnimationQueue() {
    PATCH_SLOT(kPushAnimationQueue);
    if (CVornManager* vm = vorn()) CVornManagerHelper::Instance()->PushAnimationQueue(m_nVornManagerID, vm);
}

void EffectInstance::RegisterVornManagerID() {
    PATCH_SLOT(kRegisterVornManagerID);
    // An id still held is given back first, or its queue would stay registered with nobody to use
    // it.
    if (m_nVornManagerID != 0) CVornManagerHelper::Instance()->UnRegisterAnimationQueue(m_nVornManagerID);
    m_nVornManagerID = CVornManagerHelper::Instance()->RegisterAnimationQueue();
}

void EffectInstance::UnRegisterVornManagerID() {
    PATCH_SLOT(kUnRegisterVornManagerID);
    // The helper may not exist any more when effects are torn down; the id is dropped either way.
    if (m_nVornManagerID != 0 && CVornManagerHelper::HasInstance())
        CVornManagerHelper::Instance()->UnRegisterAnimationQueue(m_nVornManagerID);
    m_nVornManagerID = 0;
}

void EffectInstance::SetFramCount(float deltaTime) {
    PATCH_SLOT(kSetFramCount, deltaTime);
    if (bInitFramCount) return;
    CVornManager* vm = vorn();
    if (!vm) return;
    const int32_t frames = vm->GetFramCount();
    if (frames < 1) return;
    bInitFramCount = true;
    // Estimates the length of one loop from a single frame, once per start: 40 frames at 0.03125 s
    // give 40 * 31 = 1240 ms, as the fraction is cut off. The value is stored on the effect, so
    // its instances share it.
    if (_effect) _effect->m_nOneLoopTime = frames * static_cast<int32_t>(deltaTime * 1000);
}

// Ends the play in one of three ways: a "dead" clip runs and PlayAnimationFinish marks the end; a
// prefab stops its particles and lingers; anything else dies at once.
void EffectInstance::PlayDeadAnim() {
    PATCH_SLOT(kPlayDeadAnim);
    if (dwPlayOverTime != 0) return;
    CVornManager* vm = vorn();
    if (vm && vm->IsValidAnimate("dead")) {
        // Update calls this every frame while the play is over, so the flag keeps the clip from
        // starting over each time.
        if (!bPlayDeadAni) {
            bPlayDeadAni = true;
            PlayAnimate("dead", false, eHoldOnLastFrame, 1, true, 0);
        }
        return;
    }
    dwPlayOverTime = Now();
    SetProperty(eInstanceProperty_PlayOver, true);
    if (vm && vm->IsPrefab())
        vm->StopAllParticle();
    else
        setIsDead(true);
}

bool EffectInstance::HasDeadAnimation() {
    PATCH_SLOT_R(bool, kHasDeadAnimation);
    CVornManager* vm = vorn();
    return vm && (vm->IsValidAnimate("dead") || vm->IsPrefab());
}

bool EffectInstance::CheckIsPlayOver(uint32_t dwTime) {
    PATCH_SLOT_R(bool, kCheckIsPlayOver, dwTime);
    // Either mark ends the play whatever the mode says, which is why Restart clears both.
    if (HasProperty(eInstanceProperty_PlayOver | eInstanceProperty_Manual)) return true;
    if (!data) return true;
    switch (data->nMode) {
        case eTerminateMode_Loop: {
            if (data->bLoopForever) return false;
            const int32_t loop = _effect ? _effect->m_nOneLoopTime : 0;
            // Counts whole loops since birth: born at 1000 with a 2000 ms loop, time 6500 gives
            // 5500 / 2000 = 2, so three loops are over from 7000 on. An unknown loop length of 0
            // gives -1, which stays below a loop count of 0 or more.
            const int64_t loops = loop == 0 ? -1 : static_cast<int64_t>(dwTime - dwBornTime) / loop;
            return loops >= data->nNumLoop;
        }
        case eTerminateMode_Life:
            // Added in 64 bits, so a very long life cannot wrap round and end the instance early.
            return static_cast<uint64_t>(dwBornTime) + dwInstLife < dwTime;
        default:
            return true;
    }
}

bool EffectInstance::CheckIsDead(uint32_t dwTime) {
    PATCH_SLOT_R(bool, kCheckIsDead, dwTime);
    if (m_isDead) return true;
    // An instance bound to its units dies with them: an id is set, but the lookup found no unit.
    if (bUpdateBind && ((uSrcID != 0 && !pSrc) || (uDstID != 0 && !pDst))) {
        m_isDead = true;
        dwDeadTime = dwTime;
    }
    if (dwPlayOverTime == 0 && !HasProperty(eInstanceProperty_PlayOver)) return false;
    // The fade time wins over the render time when both are set. With no fade, a render time of
    // 500 and play over at 2000, the result turns true from 2501.
    const uint32_t linger = dwFadeTime != 0 ? dwFadeTime : dwPlayOverRenderTime;
    return static_cast<uint64_t>(dwPlayOverTime) + linger < dwTime;
}

void EffectInstance::SetActionSpeed(float speed, bool isforceZero) {
    PATCH_SLOT(kSetActionSpeed, speed, isforceZero);
    fActionSpeed = speed;
    CVornManager* vm = vorn();
    if (!vm) return;
    const std::string cur = vm->GetCurAnim();
    // "born" and "dead" keep the speed they were started with; other clips and the particles
    // follow the new one.
    if (!cur.empty() && cur != "dead" && cur != "born") vm->setCurrentAnimSpeed(speed, isforceZero);
    vm->ChangeAllParticleSpeed(speed);
}

void EffectInstance::setIsDead(bool dead) {
    PATCH_SLOT(ksetIsDead, dead);
    m_isDead = dead;
    // Death also hides the model, but clearing the flag does not show it again.
    if (dead) SetModelRender(false);
}

bool EffectInstance::getIsDead() {
    PATCH_SLOT_R(bool, kgetIsDead);
    return m_isDead;
}

void EffectInstance::SetModelRender(bool isShow) {
    PATCH_SLOT(kSetModelRender, isShow);
    // While showing is forced, requests to hide are ignored as well, including the one from
    // setIsDead.
    if (m_ForceShowModel) return;
    const bool was = m_bShowModel;
    m_bShowModel = isShow;
    if (SceneObject* o = _gameObject.get())
        if (o->activeSelf() != isShow) o->setActive(isShow);
    // Only the change from hidden to shown replays the last clip, from its beginning; a model
    // already visible plays on undisturbed.
    if (isShow && !was && !lastActionName.empty())
        PlayAnimate(lastActionName, lastActionLoop, lastActionLoop ? eNormalPlay : eHoldOnLastFrame,
                    lastActionSpeed, true, 0);
}

void EffectInstance::SetForceAndModelRender(bool isforce) {
    PATCH_SLOT(kSetForceAndModelRender, isforce);
    // Sets the flag alone: the model's active state and layer change only with later calls.
    m_ForceShowModel = isforce;
}

void EffectInstance::SetModelLayer(bool bshow) {
    PATCH_SLOT(kSetModelLayer, bshow);
    SceneObject* model = modelObj.get();
    SceneObject* obj = _gameObject.get();
    if (!model || !obj) return;
    const int layer =
        m_ForceShowModel || bshow ? obj->layer() : ClientCharacterManager::GetIgnoreRenderLayer();
    // The comparison saves walking the whole model tree in frames where the layer stays the same.
    if (model->layer() != layer) SetLayerDeep(model, layer);
}

// ---- release ----

void EffectInstance::OnDestroy() {
    PATCH_SLOT(kOnDestroy);
    ChangeBoneDyeColor(0);
    UnRegisterVornManagerID();
    GamePoolManager* pool = GamePoolManager::Instance();
    // A request still open is withdrawn, so no model is delivered to a finished instance.
    if (loadGameID != 0) {
        pool->UnRegisterLoadCallBack(loadGameID);
        loadGameID = 0;
    }
    if (RenderQueueSetting* rq = renderQueueSetting.get()) rq->ResetSortingOrder();
    renderQueueSetting = nullptr;
    if (CVornManager* vm = vorn()) vm->OnRelease();
    m_vornManager = nullptr;
    // The model leaves before its parent object is recycled, or it would go along with the parent
    // as its child.
    if (SceneObject* model = modelObj.get()) pool->DespawnBattlePoolItem(model);
    modelObj = nullptr;
    if (SceneObject* obj = _gameObject.get()) pool->RecycleTempObj(obj);
    _gameObject = nullptr;
    // Comes last because the steps above need the references that OnRelease clears.
    Release();
}

// Puts the fields back to neutral values for the next user of this pooled object. A new field that
// changes during play needs its reset here, or its old value carries over into another effect.
void EffectInstance::OnRelease() {
    PATCH_SLOT(kOnRelease);
    renderObj = nullptr;
    bUpdateBind = false;
    bPlayDeadAni = false;
    bPlayIsDestory = false;
    m_MinX = m_MinY = m_MaxX = m_MaxY = 0;
    fActionSpeed = 1;
    fCameraDirOffset = 0;
    bRenderOnUI = false;
    strAnimationSign.clear();
    _enabled = false;
    m_playbron = false;
    m_isDead = false;
    dwDeadTime = 0;
    m_dwFlags = 0;
    dwPlayOverTime = 0;
    m_bShowModel = true;
    m_ForceShowModel = false;
    _effect = nullptr;
    dwBornTime = 0;
    nNumLoop = 1;
    dwInstLife = 0;
    dwFadeTime = 0;
    dwPlayOverRenderTime = 0;
    m_bAlwaysShow = true;
    _gameObject = nullptr;
    nMode = 0;
    nAction = 0;
    fXOffset = fYOffset = fZOffset = 0;
    fFallHeight = 0;
    uSrcID = uDstID = 0;
    pSrc = UnitRef();
    pDst = UnitRef();
    m_BornRotation = Quaternion::identity();
    m_BornPosition = vInstPos = m_TargetPosition = Vector3();
    fGroundZ = 0;
    dwLastUpdatePassTime = dwPassTime = dwLastUpdateTime = 0;
    fAngle = fGravityX = fGravityZ = 0;
    // The neutral factor is 1, since Speed multiplies by it and 0 would stop all flight.
    m_fFlySpeedScale = 1;
    isLocal = false;
    nTrackType = 0;
    InstProperty = 0;
    ModeEffectProperty = 0;
    _filename.clear();
    iBoneIndex1 = nullptr;
    iBoneIndex2 = nullptr;
    bBonesLooked = false;
    m_lineEffect = nullptr;
    loadGameID = 0;
    fScale = 1;
    m_fTransparent = 1;
    modelPath.clear();
    m_uBoneDyeColor = 0;
    effectBoneDyes.clear();
    m_vornManager = nullptr;
    modelObj = nullptr;
    renderQueueSetting = nullptr;
    cachesortingOrder = 0;
    // LoadModleCallBack takes a missing record as the sign that the instance no longer wants a
    // model.
    data = nullptr;
    bInitFramCount = false;
    m_strDefaultAnim.clear();
    bTillingX = bTillingY = false;
    fTillingX = fTillingY = 1;
    lastActionName.clear();
    lastActionSpeed = 1;
    lastActionLoop = false;
    bDelayRotate = false;
    // Only zeroed, not unregistered: UnRegisterVornManagerID must have run before, as it does in
    // OnDestroy.
    m_nVornManagerID = 0;
}
