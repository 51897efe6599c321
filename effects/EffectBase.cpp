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
    // Runs after the members have their initial values, so a patch can change them but does not
    // replace their set-up.
    if (s_patch.IsPatched(kctor)) [[unlikely]]
        s_patch.Call(kctor, this);
}

EffectBase::~EffectBase() = default;

uint32_t EffectBase::ID() const {
    PATCH_SLOT_GET(uint32_t, kget_ID);
    return m_effectID;
}
void EffectBase::SetID(uint32_t id) {
    PATCH_SLOT(kset_ID, id);
    m_effectID = id;
}
SceneObject* EffectBase::gameObject() const {
    PATCH_SLOT_GET(SceneObject*, kget_gameObject);
    return _gameObject.get();
}
void EffectBase::setGameObject(SceneObject* o) {
    PATCH_SLOT(kset_gameObject, o);
    _gameObject = o;
}
Transform* EffectBase::transform() const {
    PATCH_SLOT_GET(Transform*, kget_transform);
    SceneObject* o = _gameObject.get();
    // Null when there is no scene object, so callers have to test the result before using it.
    return o ? o->transform() : nullptr;
}
std::string EffectBase::name() const {
    PATCH_SLOT_GET(std::string, kget_name);
    SceneObject* o = _gameObject.get();
    return o ? o->name() : std::string();
}
bool EffectBase::enabled() const {
    PATCH_SLOT_GET(bool, kget_enabled);
    return _enabled;
}
void EffectBase::setEnabled(bool on) {
    PATCH_SLOT(kset_enabled, on);
    _enabled = on;
}
uint32_t EffectBase::StartTime() const {
    PATCH_SLOT_GET(uint32_t, kget_StartTime);
    return m_dwStartTime;
}
void EffectBase::StartTime(uint32_t t) {
    PATCH_SLOT(kset_StartTime, t);
    m_dwStartTime = t;
}
int32_t EffectBase::FlyTime() const {
    PATCH_SLOT_GET(int32_t, kget_FlyTime);
    return m_dwFlyTime;
}
void EffectBase::FlyTime(int32_t t) {
    PATCH_SLOT(kset_FlyTime, t);
    m_dwFlyTime = t;
}
uint8_t EffectBase::ScreenType() const {
    PATCH_SLOT_GET(uint8_t, kget_ScreenType);
    return m_ScreenType;
}
uint32_t EffectBase::GetSrcID() const {
    PATCH_SLOT_GET(uint32_t, kGetSrcID);
    return _srccharacterid;
}
uint32_t EffectBase::GetDrtID() const {
    PATCH_SLOT_GET(uint32_t, kGetDrtID);
    return _dstcharacterid;
}
ClientCharacter* EffectBase::GetSrc() const {
    PATCH_SLOT_GET(ClientCharacter*, kGetSrc);
    return _src.get();
}
ClientCharacter* EffectBase::GetDst() const {
    PATCH_SLOT_GET(ClientCharacter*, kGetDst);
    return _dst.get();
}
EffectInstance* EffectBase::Instance(int i) const {
    PATCH_SLOT_GET(EffectInstance*, kInstance, i);
    // An index out of range gives null just like an empty slot, so one null test covers both.
    return i >= 0 && i < kSlots ? instanceObjs[i] : nullptr;
}
// Does nothing unless a patch is registered for it.
void EffectBase::SetSignalEffect(SceneObject* obj, const Rect& rect) {
    // A static hook: the replacement gets the object and the rectangle's four values.
    if (s_patch.IsPatched(kSetSignalEffect)) [[unlikely]]
        s_patch.Call(kSetSignalEffect, obj, rect.x, rect.y, rect.width, rect.height);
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
    // Each member goes back to its initial state, because the next effect to use this pooled
    // record would otherwise inherit it.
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
    // The zeros matter: TryStart reads 0 as not set and would keep times left by the previous use.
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
    // A null unit leaves the matching id as it was, so an id set earlier survives.
    if (src) _srccharacterid = src->ID();
    if (dst) _dstcharacterid = dst->ID();
}

void EffectBase::InitData() {
    PATCH_SLOT(kInitData);
    if (!effectData) return;
    m_dwDelay = effectData->dwDelay;
    m_ScreenType = effectData->uScreenType;
    // Turns degrees into radians, flips the sign and adds a quarter turn: 0 becomes pi/2, 90
    // becomes 0 and 180 becomes -pi/2.
    fFixDirAngle = effectData->fFixDirAngle * (-MathUtil::kPi / 180.0f) + kHalfPi;
}

void EffectBase::TryStart(bool useSound) {
    PATCH_SLOT(kTryStart, useSound);
    // A repeated call does nothing while the effect is active, so times and instances are not
    // started twice.
    if (m_bIsActive) return;
    _enabled = true;
    m_nOneLoopTime = eDefaultPlayOneLoopTime;
    // Zero stands for not set, so a time given beforehand is kept. A start at 5000 with a delay of
    // 300 gives a born time of 5300.
    if (m_dwStartTime == 0) m_dwStartTime = Now();
    if (m_dwBornTime == 0) m_dwBornTime = m_dwStartTime + m_dwDelay;
    ForEachInstance([](EffectInstance& i) { i.TryStart(); });
    m_bIsActive = true;
}

void EffectBase::Update(float deltaTime) {
    PATCH_SLOT(kUpdate, deltaTime);
    if (_enabled) OnUpdate(deltaTime);
}

void EffectBase::OnUpdate(float deltaTime) {
    PATCH_SLOT(kOnUpdate, deltaTime);
    // Without a scene object neither the instances nor the end test run, so the effect is not
    // ended from here.
    if (!_gameObject) return;
    const uint32_t now = Now();
    // The state at the start of the frame picks the branch below, even if an instance's update
    // changes it.
    const bool wasActive = m_bIsActive;
    // An instance's update may delete this effect (through a script): the use number tells.
    const uint64_t use = usingSeq;
    for (EffectInstance* inst : instanceObjs) {
        if (inst) inst->Update(deltaTime);
        // A changed number means the record is back in its pool or already serves another effect,
        // so no member may be touched from here on.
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
                // Empty slots count as dead, so an effect without instances ends on its first
                // active update.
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
    // Comes last because the record may be back in its pool after it; the dye update above still
    // needs the instances.
    if (!m_bIsActive) DeleteSelf();
}

void EffectBase::DeleteSelf() {
    // The manager's entry must be this very object. Deleting by id alone could remove another
    // effect registered under the same number.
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
    // The end tests read this time in the Life mode alone; in the other modes the call matters
    // just for the instances.
    m_dwFlyTime = time;
    ForEachInstance([&](EffectInstance& i) { i.dwInstLife = static_cast<uint32_t>(time); });
}

void EffectBase::Restart() {
    PATCH_SLOT(kRestart);
    // The life counts from now again, without the start delay. The active flag is left alone, so
    // an effect that was never started still needs TryStart, which keeps a born time that is not
    // 0.
    m_dwBornTime = Now();
    ForEachInstance([&](EffectInstance& i) {
        i.dwBornTime = m_dwBornTime;
        i.Restart();
    });
}

void EffectBase::Destroy() {
    PATCH_SLOT(kDestroy);
    // Must come before Release: OnRelease merely drops the reference to the scene object, so in
    // the other order the object would not be recycled. After Release the record must not be used.
    OnDestroy();
    Release();
}

void EffectBase::OnDestroy() {
    PATCH_SLOT(kOnDestroy);
    m_effectID = 0;
    for (EffectInstance*& inst : instanceObjs) {
        EffectInstance* i = inst;
        // The slot is emptied before the call, so code reached from the instance's own teardown
        // cannot find it here and destroy it twice.
        inst = nullptr;
        if (i) i->OnDestroy();
    }
    if (SceneObject* root = _gameObject.get()) {
        // Cleared first for the same reason; the local pointer carries the root through the two
        // calls below.
        _gameObject = nullptr;
        Saroq::XModel::ReleaseEffectRootModel(root);  // the model-file road's release hook
        // Last, because the pool may hand the object out again, so the release hook has to see it
        // before.
        GamePoolManager::Instance()->RecycleTempObj(root);
    }
}

bool EffectBase::HasArrive() {
    PATCH_SLOT_R(bool, kHasArrive);
    // Without data there is nothing to wait for, so the effect counts as arrived.
    if (!effectData) return true;
    // The data may name more instances than there are slots; the cap keeps the loop inside the
    // array.
    const int n = std::min(effectData->nInstNum, kSlots);
    for (int i = 0; i < n; ++i) {
        EffectInstance* inst = instanceObjs[i];
        if (!inst || !inst->data) continue;
        // Instances that neither trace nor link to the second position have no flight to finish
        // and do not hold the answer back. With none that fly, the result is true.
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
    // Follows the first slot alone; without an instance there, the position is the origin.
    return instanceObjs[0] ? instanceObjs[0]->GetPos() : Vector3();
}

bool EffectBase::HasInstProperty(uint32_t type) {
    PATCH_SLOT_R(bool, kHasInstProperty, type);
    // An empty first slot answers true for whichever property is asked, so a caller waiting for
    // one is not held up.
    return instanceObjs[0] ? instanceObjs[0]->HasProperty(type) : true;
}

bool EffectBase::CheckIsDead(uint32_t dwTime) {
    PATCH_SLOT_R(bool, kCheckIsDead, dwTime);
    if (m_isDead || !effectData) return true;
    auto modelLost = [](UnitRef& ref) {
        ClientCharacter* u = ref.get();
        // A unit that no longer resolves does not count as lost; just one that still exists but
        // has no model does.
        return u && !u->_model;
    };
    for (EffectInstance* inst : instanceObjs) {
        if (!inst || inst->m_isDead) continue;
        const bool src = modelLost(inst->pSrc), dst = modelLost(inst->pDst);
        if (!src && !dst) continue;
        // Losing the model of either unit ends the instance. This test therefore changes state: it
        // marks instances dead and drops the references to the units without a model.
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
        // Such an effect does not die by itself, even when all its instances are dead.
        case eTerminateMode_WaitParent:
            return false;
        case eTerminateMode_WaitAllDead:
            return allDead();
        case eTerminateMode_Life:
            // Up to its born time the effect lives even with all instances dead. The test also
            // keeps the unsigned subtraction below from wrapping.
            if (m_dwBornTime >= dwTime) return false;
            // Dead instances end the effect early here, whereas OnUpdate looks at the time alone
            // in this mode. Born at 5000 with a fly time of 2000, time alone makes it dead from
            // 7001 on.
            return allDead() || static_cast<int64_t>(dwTime - m_dwBornTime) > m_dwFlyTime;
        default:
            // A mode not listed counts as dead here, while OnUpdate leaves such an effect running.
            return true;
    }
}

// ---- passed on to every instance ----

void EffectBase::SetColor(const Color& color, bool isforce) {
    PATCH_SLOT(kSetColor, color, isforce);
    // The effect keeps no copy of the colour, so an instance that fills a slot later does not get
    // it from this call. The same goes for the setters below that do nothing but loop over the
    // instances.
    ForEachInstance([&](EffectInstance& i) { i.SetColor(color, isforce); });
}
void EffectBase::SetEffectInstanceRotation(float angle) {
    PATCH_SLOT(kSetEffectInstanceRotation, angle);
    ForEachInstance([&](EffectInstance& i) { i.SetRotation(angle); });
}
void EffectBase::SetSortingOrder(int32_t order) {
    PATCH_SLOT(kSetSortingOrder, order);
    ForEachInstance([&](EffectInstance& i) { i.SetSortingOrder(order); });
}
void EffectBase::RefreshSortingOrder() {
    PATCH_SLOT(kRefreshSortingOrder);
    ForEachInstance([&](EffectInstance& i) { i.RefreshSortingOrder(); });
}
void EffectBase::SetCameraDirOffset(float value) {
    PATCH_SLOT(kSetCameraDirOffset, value);
    ForEachInstance([&](EffectInstance& i) { i.SetCameraDirOffset(value); });
}
void EffectBase::SetEffectInstancSpecificColor(uint32_t color) {
    PATCH_SLOT(kSetEffectInstancSpecificColor, color);
    ForEachInstance([&](EffectInstance& i) { i.SetEffectInstancSpecificColor(color); });
}
void EffectBase::SetEffectInstanceTransparent(float alpha) {
    PATCH_SLOT(kSetEffectInstanceTransparent, alpha);
    ForEachInstance([&](EffectInstance& i) { i.SetEffectInstanceTransparent(alpha); });
}
void EffectBase::SetChildLayer(bool isShow) {
    PATCH_SLOT(kSetChildLayer, isShow);
    ForEachInstance([&](EffectInstance& i) { i.SetModelRender(isShow); });
}
void EffectBase::SetForceChildLayer(bool isforce) {
    PATCH_SLOT(kSetForceChildLayer, isforce);
    ForEachInstance([&](EffectInstance& i) { i.SetForceAndModelRender(isforce); });
}
void EffectBase::SetEffectDynamicTillingValue(bool bx, bool by, float fx, float fy) {
    PATCH_SLOT(kSetEffectDynamicTillingValue, bx, by, fx, fy);
    ForEachInstance([&](EffectInstance& i) { i.SetEffectDynamicTillingValue(bx, by, fx, fy); });
}
void EffectBase::SetOffSetXYZ(float x, float y, float z) {
    PATCH_SLOT(kSetOffSetXYZ, x, y, z);
    ForEachInstance([&](EffectInstance& i) { i.SetOffSetXYZ(x, y, z); });
}
void EffectBase::SetEffectRenderMaskRange(float minx, float miny, float maxx, float maxy) {
    PATCH_SLOT(kSetEffectRenderMaskRange, minx, miny, maxx, maxy);
    ForEachInstance([&](EffectInstance& i) { i.SetEffectRenderMaskRange(minx, miny, maxx, maxy); });
}
void EffectBase::SetInstanceMaterialTiling(float x, float y) {
    PATCH_SLOT(kSetInstanceMaterialTiling, x, y);
    ForEachInstance([&](EffectInstance& i) { i.SetMaterialTiling(x, y); });
}
void EffectBase::SetActionSpeed(float speed, bool isforceZero) {
    PATCH_SLOT(kSetActionSpeed, speed, isforceZero);
    ForEachInstance([&](EffectInstance& i) { i.SetActionSpeed(speed, isforceZero); });
}
void EffectBase::SetInstanceLocalScale(float x, float y, float z) {
    PATCH_SLOT(kSetInstanceLocalScale, x, y, z);
    // Without a scene object the value is dropped, not kept for later; the next two setters do the
    // same.
    if (!_gameObject) return;
    ForEachInstance([&](EffectInstance& i) { i.SetScale(x, y, z); });
}
void EffectBase::SetInstanceLocalPosition(float x, float y, float z) {
    PATCH_SLOT(kSetInstanceLocalPosition, x, y, z);
    if (!_gameObject) return;
    ForEachInstance([&](EffectInstance& i) { i.SetLocalPosition(x, y, z); });
}
void EffectBase::SetInstanceLocalEulerAngles(float x, float y, float z) {
    PATCH_SLOT(kSetInstanceLocalEulerAngles, x, y, z);
    if (!_gameObject) return;
    ForEachInstance([&](EffectInstance& i) { i.SetLocalEulerAngles(x, y, z); });
}
void EffectBase::ChangeTargetPositionTIsPoint(const Vector3& point) {
    PATCH_SLOT(kChangeTargetPositionTIsPoint, point);
    // The null unit makes the target a bare point for the instances. The effect's own target id
    // and reference stay as they were, unlike in ChangeTargetPosition.
    ForEachInstance([&](EffectInstance& i) { i.ChangeTargetPosition(point, nullptr); });
}
void EffectBase::ChangeSourcePositionSIsPoint(const Vector3& point) {
    PATCH_SLOT(kChangeSourcePositionSIsPoint, point);
    // Moves just the born position; each instance keeps its source id and unit.
    ForEachInstance([&](EffectInstance& i) { i.m_BornPosition = point; });
}

// ---- other operations ----

void EffectBase::SetLocalPosition(float x, float y, float z) {
    PATCH_SLOT(kSetLocalPosition, x, y, z);
    // Acts on the effect's root, whereas SetInstanceLocalPosition addresses each instance. The
    // call is lost when there is no root yet.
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
    // Switches the scene object but not _enabled, so Update still runs the end test and a hidden
    // effect can end.
    if (SceneObject* o = _gameObject.get()) o->setActive(show);
}

void EffectBase::SetInstanceRotation(int32_t idx, float x, float y, float z) {
    PATCH_SLOT(kSetInstanceRotation, idx, x, y, z);
    EffectInstance* inst = Instance(idx);
    if (!inst) return;
    // The stored angles belong to the whole effect, not to the index: of two instances still
    // waiting for their models, the later call wins.
    if (SceneObject* model = inst->modelObj.get())
        model->transform()->setLocalEulerAngles({x, y, z});
    else
        setEulerAngles = {x, y, z};  // applied when the model arrives
    notSetRotate = true;
}

Vector3 EffectBase::GetEffectWordPosition(int32_t idx) {
    PATCH_SLOT_R(Vector3, kGetEffectWordPosition, idx);
    // Tries the instance's model first, then the effect's root, then gives the origin. An index
    // out of range falls back to the root as well.
    if (EffectInstance* inst = Instance(idx))
        if (SceneObject* model = inst->modelObj.get()) return model->transform()->position();
    Transform* t = transform();
    return t ? t->position() : Vector3();
}

Vector3 EffectBase::GetInstancePosition(int32_t idx) {
    PATCH_SLOT_R(Vector3, kGetInstancePosition, idx);
    EffectInstance* inst = Instance(idx);
    // There is no fallback to the root here: a missing instance gives the origin.
    return inst ? inst->GetPos() : Vector3();
}

void EffectBase::ChangeTargetPosition(const Vector3& point, uint32_t targetID) {
    PATCH_SLOT(kChangeTargetPosition, point, targetID);
    // The same unit again changes nothing, and the new point is ignored too. An id of 0 means a
    // bare point and passes each time, so the point can be moved repeatedly.
    if (targetID != 0 && targetID == _dstcharacterid) return;
    ClientCharacter* unit =
        targetID != 0 ? ClientCharacterManager::Instance()->GetClientCharacter(targetID) : nullptr;
    // The id is stored even when no unit was found for it, so a repeated call with that id returns
    // early above.
    _dstcharacterid = targetID;
    _dst = UnitRef(unit);
    ForEachInstance([&](EffectInstance& i) { i.ChangeTargetPosition(point, unit); });
}

void EffectBase::ChangeSourcePosition(const Vector3& point, uint32_t sourceID) {
    PATCH_SLOT(kChangeSourcePosition, point, sourceID);
    // As for the target: a known source unit is left alone, while an id of 0 applies the point
    // each time.
    if (sourceID != 0 && sourceID == _srccharacterid) return;
    ClientCharacter* unit =
        sourceID != 0 ? ClientCharacterManager::Instance()->GetClientCharacter(sourceID) : nullptr;
    _srccharacterid = sourceID;
    _src = UnitRef(unit);
    ForEachInstance([&](EffectInstance& i) {
        // Position, id and unit change together, so no instance is left with the new point and the
        // old source.
        i.m_BornPosition = point;
        i.uSrcID = sourceID;
        i.pSrc = UnitRef(unit);
    });
}

void EffectBase::RenderInUI(Transform* parent, int32_t sortingOrder) {
    PATCH_SLOT(kRenderInUI, parent, sortingOrder);
    Transform* root = transform();
    // With the root or the parent missing, the hierarchy is left alone, but the instances below
    // still switch to UI drawing.
    if (root && parent) {
        root->setParent(parent, false);
        Tool::Identity(root);
        // Walks the whole subtree so that every child gets the parent's layer, not just the root.
        // A std::function is used because the lambda has to call itself by name.
        std::function<void(Transform*, int)> layer = [&](Transform* t, int l) {
            t->sceneObject()->setLayer(l);
            for (size_t i = 0; i < t->childCount(); ++i) layer(t->child(i), l);
        };
        layer(root, parent->sceneObject()->layer());
        root->setLocalScale({1, 1, 1});
    }
    ForEachInstance([&](EffectInstance& i) {
        // Local mode with a zero born position and zero offset drops the place the instance had in
        // the world.
        i.isLocal = true;
        i.m_BornPosition = Vector3();
        i.SetPosition(0, 0, 0);
        i.RenderInUI(sortingOrder);
        // An order of 0 or less is still passed to RenderInUI above but does not replace the
        // instance's sorting order.
        if (sortingOrder > 0) i.SetSortingOrder(sortingOrder);
    });
}

void EffectBase::UpdateBoneDye() {
    PATCH_SLOT(kUpdateBoneDye);
    // The side is read on each call, and OnUpdate calls this for an active effect, so a later
    // SetMySide shows at the next update.
    const uint32_t color = m_bMySide ? XConfig::specificColorMine : XConfig::specificColorOthers;
    ForEachInstance([&](EffectInstance& i) { i.SetBoneDyeColor(color); });
}
