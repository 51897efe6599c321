// A live effect's life (start, per-frame end test, restart, destroy) and the settings it passes on
// to its instances.
#include "effects/EffectBase.h"

#include <cmath>

#include "core/GamePoolManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "core/XConfig.h"
#include "effects/CEffectManager.h"
#include "effects/EffectInstance.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace {
uint32_t Now() {
    return TimeManager::Instance()->m_uAccTime;
}
}  // namespace

EffectBase::EffectBase() {
    if (s_patch.IsPatched(kctor)) [[unlikely]]
        s_patch.Call(kctor, this);
}

EffectBase::~EffectBase() = default;

Transform* EffectBase::transform() const {
    SceneObject* o = _gameObject.get();
    return o ? o->transform() : nullptr;
}

std::string EffectBase::name() const {
    SceneObject* o = _gameObject.get();
    return o ? o->name() : std::string();
}

void EffectBase::SetScale(float s) {
    PATCH_SLOT(kSetScale, s);
    m_Scale = s;
}
float EffectBase::GetScale() {
    PATCH_SLOT_R(float, kGetScale);
    return m_Scale;
}
void EffectBase::setSkillID(uint32_t id) {
    PATCH_SLOT(ksetSkillID, id);
    uSkillID = id;
}
uint32_t EffectBase::getSkillID() {
    PATCH_SLOT_R(uint32_t, kgetSkillID);
    return uSkillID;
}
void EffectBase::setSkillLevel(uint32_t lv) {
    PATCH_SLOT(ksetSkillLevel, lv);
    uSkillLevel = lv;
}
void EffectBase::SetFlySpeed(float speed) {
    PATCH_SLOT(kSetFlySpeed, speed);
    m_fFlySpeed = speed;
}
float EffectBase::GetFlySpeed() {
    PATCH_SLOT_R(float, kGetFlySpeed);
    return m_fFlySpeed;
}
void EffectBase::SetMySide(bool mine) {
    PATCH_SLOT(kSetMySide, mine);
    m_bMySide = mine;
}
void EffectBase::SetLuaEffect() {
    PATCH_SLOT(kSetLuaEffect);
    isLuaEffect = true;
}

// ---- life ----

void EffectBase::OnInit() {
    PATCH_SLOT(kOnInit);
    EffectNode::OnInit();
    // Enabled as a new record is: a record reused from the pool (disabled by its release) and
    // then never started would otherwise never be updated, and so never deleted.
    _enabled = true;
    m_bIsActive = false;
    m_ScreenType = 0;
}

void EffectBase::OnRelease() {
    PATCH_SLOT(kOnRelease);
    m_effectID = 0;
    _gameObject = nullptr;
    m_dwHitedDelayDeadTime = 0;
    m_nOneLoopTime = eDefaultPlayOneLoopTime;
    m_bMySide = true;
    _enabled = false;
    effectData = nullptr;
    m_Scale = 1;
    m_dwVirtualDeadStartTime = 0;
    _srccharacterid = 0;
    _dstcharacterid = 0;
    _src = UnitRef();
    _dst = UnitRef();
    m_bIsActive = false;
    m_dwDelay = 0;
    fFixDirAngle = 0;
    m_fFlySpeed = 0;
    m_dwBornTime = 0;
    m_dwStartTime = 0;
    m_dwFlyTime = 0;
    _filename.clear();
    uSkillID = 0;
    uSkillLevel = 0;
    notSetRotate = false;
    setEulerAngles = Vector3();
    isLuaEffect = false;
    // Instances still held (a record destroyed without OnDestroy) go back with it.
    for (EffectInstance*& inst : instanceObjs) {
        if (inst) inst->OnDestroy();
        inst = nullptr;
    }
}

void EffectBase::Init(ClientCharacter* src, ClientCharacter* dst) {
    PATCH_SLOT(kInit, src, dst);
    _src = UnitRef(src);
    _dst = UnitRef(dst);
    if (src) _srccharacterid = src->ID();
    if (dst) _dstcharacterid = dst->ID();
}

void EffectBase::InitData() {
    PATCH_SLOT(kInitData);
    if (!effectData) return;
    m_dwDelay = effectData->dwDelay;
    m_ScreenType = effectData->uScreenType;
    fFixDirAngle = effectData->fFixDirAngle * (-MathUtil::kPi / 180.0f) + kHalfPi;
}

void EffectBase::TryStart(bool useSound) {
    PATCH_SLOT(kTryStart, useSound);
    if (m_bIsActive) return;
    _enabled = true;
    m_nOneLoopTime = eDefaultPlayOneLoopTime;
    if (m_dwStartTime == 0) m_dwStartTime = Now();
    if (m_dwBornTime == 0) m_dwBornTime = m_dwStartTime + m_dwDelay;
    for (EffectInstance* inst : instanceObjs)
        if (inst) inst->TryStart();
    m_bIsActive = true;
}

void EffectBase::Update(float deltaTime) {
    PATCH_SLOT(kUpdate, deltaTime);
    if (_enabled) OnUpdate(deltaTime);
}

void EffectBase::OnUpdate(float deltaTime) {
    PATCH_SLOT(kOnUpdate, deltaTime);
    if (!_gameObject) return;
    const uint32_t now = Now();
    const bool wasActive = m_bIsActive;
    // An instance's update may delete this effect (through a script): the use number tells.
    const uint64_t use = usingSeq;
    for (EffectInstance* inst : instanceObjs) {
        if (inst) inst->Update(deltaTime);
        if (usingSeq != use) return;
    }
    if (!wasActive) {
        // Never started: it goes a second after its born time.
        if (static_cast<uint64_t>(now) > static_cast<uint64_t>(m_dwBornTime) + 1000) DeleteSelf();
        return;
    }
    bool ended = false;
    if (!effectData) {
        ended = true;
    } else {
        switch (effectData->nTerminateMode) {
            case eTerminateMode_Life:
                // Wide arithmetic: a born time near the top of the clock does not wrap.
                ended = static_cast<int64_t>(m_dwBornTime) + m_dwFlyTime < static_cast<int64_t>(now);
                break;
            case eTerminateMode_WaitAllDead: {
                ended = true;
                for (EffectInstance* inst : instanceObjs)
                    if (inst && !inst->m_isDead) ended = false;
                break;
            }
            default:  // waits for its owner
                break;
        }
    }
    if (ended) m_bIsActive = false;
    UpdateBoneDye();
    if (!m_bIsActive) DeleteSelf();
}

void EffectBase::DeleteSelf() {
    if (m_effectID != 0 && CEffectManager::HasInstance() &&
        CEffectManager::Instance()->GetEffectBase(m_effectID) == this) {
        CEffectManager::Instance()->DeleteEffect(m_effectID);
        return;
    }
    // Not registered: nothing else would ever return it.
    Destroy();
}

void EffectBase::SetModelEffectLife(int32_t time) {
    PATCH_SLOT(kSetModelEffectLife, time);
    m_dwFlyTime = time;
    for (EffectInstance* inst : instanceObjs)
        if (inst) inst->dwInstLife = static_cast<uint32_t>(time);
}

void EffectBase::Restart() {
    PATCH_SLOT(kRestart);
    m_dwBornTime = Now();
    for (EffectInstance* inst : instanceObjs) {
        if (!inst) continue;
        inst->dwBornTime = m_dwBornTime;
        inst->Restart();
    }
}

void EffectBase::Destroy() {
    PATCH_SLOT(kDestroy);
    OnDestroy();
    Release();
}

void EffectBase::OnDestroy() {
    PATCH_SLOT(kOnDestroy);
    m_effectID = 0;
    for (EffectInstance*& inst : instanceObjs) {
        EffectInstance* i = inst;
        inst = nullptr;
        if (i) i->OnDestroy();
    }
    if (SceneObject* root = _gameObject.get()) {
        _gameObject = nullptr;
        Saroq::XModel::ReleaseEffectRootModel(root);  // the model-file road's release hook
        GamePoolManager::Instance()->RecycleTempObj(root);
    }
}

bool EffectBase::HasArrive() {
    PATCH_SLOT_R(bool, kHasArrive);
    if (!effectData) return true;
    const int n = std::min(effectData->nInstNum, kSlots);
    for (int i = 0; i < n; ++i) {
        EffectInstance* inst = instanceObjs[i];
        if (!inst || !inst->data) continue;
        const bool flies = inst->data->nAction == eActionTrace || inst->data->nLink == eLinkType_Pos2;
        if (flies && !inst->HasProperty(eInstanceProperty_Arrived)) return false;
    }
    return true;
}

uint32_t EffectBase::GetReplayID() {
    PATCH_SLOT_R(uint32_t, kGetReplayID);
    return 0;
}

bool EffectBase::IsHit() {
    PATCH_SLOT_R(bool, kIsHit);
    return true;
}

Vector3 EffectBase::GetSoundPosition() {
    PATCH_SLOT_R(Vector3, kGetSoundPosition);
    return instanceObjs[0] ? instanceObjs[0]->GetPos() : Vector3();
}

bool EffectBase::HasInstProperty(uint32_t type) {
    PATCH_SLOT_R(bool, kHasInstProperty, type);
    return instanceObjs[0] ? instanceObjs[0]->HasProperty(type) : true;
}

bool EffectBase::CheckIsDead(uint32_t dwTime) {
    PATCH_SLOT_R(bool, kCheckIsDead, dwTime);
    if (m_isDead || !effectData) return true;
    auto modelLost = [](UnitRef& ref) {
        ClientCharacter* u = ref.get();
        return u && !u->_model;
    };
    for (EffectInstance* inst : instanceObjs) {
        if (!inst || inst->m_isDead) continue;
        const bool src = modelLost(inst->pSrc), dst = modelLost(inst->pDst);
        if (!src && !dst) continue;
        inst->m_isDead = true;
        inst->dwDeadTime = dwTime;
        if (src) inst->pSrc = UnitRef();
        if (dst) inst->pDst = UnitRef();
    }
    auto allDead = [&] {
        for (EffectInstance* inst : instanceObjs)
            if (inst && !inst->m_isDead) return false;
        return true;
    };
    switch (effectData->nTerminateMode) {
        case eTerminateMode_WaitParent:
            return false;
        case eTerminateMode_WaitAllDead:
            return allDead();
        case eTerminateMode_Life:
            if (m_dwBornTime >= dwTime) return false;
            return allDead() || static_cast<int64_t>(dwTime - m_dwBornTime) > m_dwFlyTime;
        default:
            return true;
    }
}

// ---- passed on to every instance ----

#define EACH_INSTANCE(call)                      \
    for (EffectInstance * inst : instanceObjs) { \
        if (inst) inst->call;                    \
    }

void EffectBase::SetColor(const Color& color, bool isforce) {
    PATCH_SLOT(kSetColor, color, isforce);
    EACH_INSTANCE(SetColor(color, isforce));
}
void EffectBase::SetEffectInstanceRotation(float angle) {
    PATCH_SLOT(kSetEffectInstanceRotation, angle);
    EACH_INSTANCE(SetRotation(angle));
}
void EffectBase::SetSortingOrder(int32_t order) {
    PATCH_SLOT(kSetSortingOrder, order);
    EACH_INSTANCE(SetSortingOrder(order));
}
void EffectBase::RefreshSortingOrder() {
    PATCH_SLOT(kRefreshSortingOrder);
    EACH_INSTANCE(RefreshSortingOrder());
}
void EffectBase::SetCameraDirOffset(float value) {
    PATCH_SLOT(kSetCameraDirOffset, value);
    EACH_INSTANCE(SetCameraDirOffset(value));
}
void EffectBase::SetEffectInstancSpecificColor(uint32_t color) {
    PATCH_SLOT(kSetEffectInstancSpecificColor, color);
    EACH_INSTANCE(SetEffectInstancSpecificColor(color));
}
void EffectBase::SetEffectInstanceTransparent(float alpha) {
    PATCH_SLOT(kSetEffectInstanceTransparent, alpha);
    EACH_INSTANCE(SetEffectInstanceTransparent(alpha));
}
void EffectBase::SetChildLayer(bool isShow) {
    PATCH_SLOT(kSetChildLayer, isShow);
    EACH_INSTANCE(SetModelRender(isShow));
}
void EffectBase::SetForceChildLayer(bool isforce) {
    PATCH_SLOT(kSetForceChildLayer, isforce);
    EACH_INSTANCE(SetForceAndModelRender(isforce));
}
void EffectBase::SetEffectDynamicTillingValue(bool bx, bool by, float fx, float fy) {
    PATCH_SLOT(kSetEffectDynamicTillingValue, bx, by, fx, fy);
    EACH_INSTANCE(SetEffectDynamicTillingValue(bx, by, fx, fy));
}
void EffectBase::SetOffSetXYZ(float x, float y, float z) {
    PATCH_SLOT(kSetOffSetXYZ, x, y, z);
    EACH_INSTANCE(SetOffSetXYZ(x, y, z));
}
void EffectBase::SetEffectRenderMaskRange(float minx, float miny, float maxx, float maxy) {
    PATCH_SLOT(kSetEffectRenderMaskRange, minx, miny, maxx, maxy);
    EACH_INSTANCE(SetEffectRenderMaskRange(minx, miny, maxx, maxy));
}
void EffectBase::SetInstanceMaterialTiling(float x, float y) {
    PATCH_SLOT(kSetInstanceMaterialTiling, x, y);
    EACH_INSTANCE(SetMaterialTiling(x, y));
}
void EffectBase::SetActionSpeed(float speed, bool isforceZero) {
    PATCH_SLOT(kSetActionSpeed, speed, isforceZero);
    EACH_INSTANCE(SetActionSpeed(speed, isforceZero));
}
void EffectBase::SetInstanceLocalScale(float x, float y, float z) {
    PATCH_SLOT(kSetInstanceLocalScale, x, y, z);
    if (!_gameObject) return;
    EACH_INSTANCE(SetScale(x, y, z));
}
void EffectBase::SetInstanceLocalPosition(float x, float y, float z) {
    PATCH_SLOT(kSetInstanceLocalPosition, x, y, z);
    if (!_gameObject) return;
    EACH_INSTANCE(SetLocalPosition(x, y, z));
}
void EffectBase::SetInstanceLocalEulerAngles(float x, float y, float z) {
    PATCH_SLOT(kSetInstanceLocalEulerAngles, x, y, z);
    if (!_gameObject) return;
    EACH_INSTANCE(SetLocalEulerAngles(x, y, z));
}
void EffectBase::ChangeTargetPositionTIsPoint(const Vector3& point) {
    PATCH_SLOT(kChangeTargetPositionTIsPoint, point);
    EACH_INSTANCE(ChangeTargetPosition(point, nullptr));
}
void EffectBase::ChangeSourcePositionSIsPoint(const Vector3& point) {
    PATCH_SLOT(kChangeSourcePositionSIsPoint, point);
    EACH_INSTANCE(m_BornPosition = point);
}

// ---- other operations ----

void EffectBase::SetLocalPosition(float x, float y, float z) {
    PATCH_SLOT(kSetLocalPosition, x, y, z);
    if (Transform* t = transform()) t->setLocalPosition({x, y, z});
}
void EffectBase::SetLocalScale(float x, float y, float z) {
    PATCH_SLOT(kSetLocalScale, x, y, z);
    if (Transform* t = transform()) t->setLocalScale({x, y, z});
}
void EffectBase::SetLocalRotation(float x, float y, float z) {
    PATCH_SLOT(kSetLocalRotation, x, y, z);
    if (Transform* t = transform()) t->setLocalEulerAngles({x, y, z});
}
void EffectBase::ShowEffect(bool show) {
    PATCH_SLOT(kShowEffect, show);
    if (SceneObject* o = _gameObject.get()) o->setActive(show);
}

void EffectBase::SetInstanceRotation(int32_t idx, float x, float y, float z) {
    PATCH_SLOT(kSetInstanceRotation, idx, x, y, z);
    EffectInstance* inst = Instance(idx);
    if (!inst) return;
    if (SceneObject* model = inst->modelObj.get())
        model->transform()->setLocalEulerAngles({x, y, z});
    else
        setEulerAngles = {x, y, z};  // applied when the model arrives
    notSetRotate = true;
}

Vector3 EffectBase::GetEffectWordPosition(int32_t idx) {
    PATCH_SLOT_R(Vector3, kGetEffectWordPosition, idx);
    if (EffectInstance* inst = Instance(idx))
        if (SceneObject* model = inst->modelObj.get()) return model->transform()->position();
    Transform* t = transform();
    return t ? t->position() : Vector3();
}

Vector3 EffectBase::GetInstancePosition(int32_t idx) {
    PATCH_SLOT_R(Vector3, kGetInstancePosition, idx);
    EffectInstance* inst = Instance(idx);
    return inst ? inst->GetPos() : Vector3();
}

void EffectBase::ChangeTargetPosition(const Vector3& point, uint32_t targetID) {
    PATCH_SLOT(kChangeTargetPosition, point, targetID);
    if (targetID != 0 && targetID == _dstcharacterid) return;
    ClientCharacter* unit =
        targetID != 0 ? ClientCharacterManager::Instance()->GetClientCharacter(targetID) : nullptr;
    _dstcharacterid = targetID;
    _dst = UnitRef(unit);
    EACH_INSTANCE(ChangeTargetPosition(point, unit));
}

void EffectBase::ChangeSourcePosition(const Vector3& point, uint32_t sourceID) {
    PATCH_SLOT(kChangeSourcePosition, point, sourceID);
    if (sourceID != 0 && sourceID == _srccharacterid) return;
    ClientCharacter* unit =
        sourceID != 0 ? ClientCharacterManager::Instance()->GetClientCharacter(sourceID) : nullptr;
    _srccharacterid = sourceID;
    _src = UnitRef(unit);
    for (EffectInstance* inst : instanceObjs) {
        if (!inst) continue;
        inst->m_BornPosition = point;
        inst->uSrcID = sourceID;
        inst->pSrc = UnitRef(unit);
    }
}

void EffectBase::RenderInUI(Transform* parent, int32_t sortingOrder) {
    PATCH_SLOT(kRenderInUI, parent, sortingOrder);
    Transform* root = transform();
    if (root && parent) {
        root->setParent(parent, false);
        Tool::Identity(root);
        std::function<void(Transform*, int)> layer = [&](Transform* t, int l) {
            t->sceneObject()->setLayer(l);
            for (size_t i = 0; i < t->childCount(); ++i) layer(t->child(i), l);
        };
        layer(root, parent->sceneObject()->layer());
        root->setLocalScale({1, 1, 1});
    }
    for (EffectInstance* inst : instanceObjs) {
        if (!inst) continue;
        inst->isLocal = true;
        inst->m_BornPosition = Vector3();
        inst->SetPosition(0, 0, 0);
        inst->RenderInUI(sortingOrder);
        if (sortingOrder > 0) inst->SetSortingOrder(sortingOrder);
    }
}

void EffectBase::UpdateBoneDye() {
    PATCH_SLOT(kUpdateBoneDye);
    const uint32_t color = m_bMySide ? XConfig::specificColorMine : XConfig::specificColorOthers;
    EACH_INSTANCE(SetBoneDyeColor(color));
}

#undef EACH_INSTANCE
