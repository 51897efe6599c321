/*
 * Moves the battle camera's rig each frame in one of two modes, chosen in Update by IsMoveTarget.
 * Following eases height and offset, resolves the focused unit if it is not there yet, and places
 * the rig through LookAt and GetLookAtPos. Game over starts with SetTargetLookPos, flies the rig
 * to a point and then steps it along a road taken from an asset that loads asynchronously. Heights
 * are static and so shared between controllers, and LookAt and the follow flag act on Instance,
 * not on the object called. Shaking runs as a separate routine on the host component.
 */
#include "battle/CameraController.h"

#include <climits>

#include "battle/BattleCGameInterfaceManager.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/MathUtil.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "resources/AssetsManager.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

namespace Saroq {

namespace {

// Lets roadList point at a valid vector before any road is loaded; UpdateGameOver dereferences it
// without a null test.
const std::shared_ptr<const std::vector<Vector3>>& EmptyRoad() {
    static const std::shared_ptr<const std::vector<Vector3>> empty = std::make_shared<std::vector<Vector3>>();
    return empty;
}

// k = elapsed / length clamped to [0, 1]; a length of 0 or less is reached at once.
float Progress(float elapsed, float length) {
    if (!(length > 0)) return 1.0f;
    return MathUtil::clamp01(elapsed / length);
}

}  // namespace

CameraController::CameraController(SceneObject* gameObject, Component* mo_)
    : _gameObject(gameObject), mo(mo_) {
    roadList = EmptyRoad();
    Instance = this;
    if (gameObject != nullptr) {
        cameraTrs = gameObject->transform();
        // The rig's height at construction becomes both the current target and the base that
        // SetHeight scales.
        __heighttarget = gameObject->transform()->position().y;
        _defHeighttarget = __heighttarget;
    }
    // Comes last, so that members and Instance are set should the load complete at once.
    LoadRoadConfig(false);
}

CameraController::~CameraController() {
    // A newer controller may already have taken Instance, and destroying the older one must not
    // clear it.
    if (Instance == this) Instance = nullptr;
}

// ---- properties ----

void CameraController::set_gameObject(SceneObject* o) {
    _gameObject = o;
}

Transform* CameraController::transform() const {
    SceneObject* o = _gameObject.get();
    return o ? o->transform() : nullptr;
}

std::string CameraController::get_name() const {
    SceneObject* o = _gameObject.get();
    return o ? o->name() : std::string();
}

void CameraController::set_name(const std::string& name) {
    if (SceneObject* o = _gameObject.get()) o->setName(name);
}

// An id of 0 ends the transition but leaves _player alone, so the camera goes on following the
// unit it had. Another id restarts the transition even if its unit is not found yet; _player is
// then null and UpdateFollow keeps looking for it.
void CameraController::set_focusPlayerId(uint32_t id) {
    _focusPlayerId = id;
    if (id == 0) {
        bChangePlayer = false;
        return;
    }
    _player = UnitRef(ClientCharacterManager::Instance()->GetClientCharacter(id));
    bChangePlayer = true;
    fChangeStep = 0;
}

void CameraController::set_focusSide(uint32_t side) {
    _focusSide = side;
    // Other values are stored but leave the rig's yaw as it is. For sides 1 and 2 only the yaw
    // changes, so the pitch set by ChangeCameraType survives.
    if (side != 1 && side != 2) return;
    Transform* t = transform();
    if (t == nullptr) return;
    Vector3 e = t->localEulerAngles();
    e.y = side == 1 ? 180.0f : 0.0f;
    t->setLocalEulerAngles(e);
}

// Goes through Instance: without a controller it reads false, and the setter does nothing.
bool CameraController::get_isFocusFollow() {
    return Instance != nullptr && Instance->_isFocusFollow;
}

void CameraController::set_isFocusFollow(bool on) {
    if (Instance != nullptr) Instance->_isFocusFollow = on;
}

// ---- placement and focus ----

Vector3 CameraController::GetLookAtPos(float x, float z, float y, int /*side*/) const {
    Transform* t = cameraTrs.get();
    if (t == nullptr) return {};
    const Vector3 f = t->forward();
    if (f.y == 0) return {};
    const float k = (__heighttarget - y) / -f.y;
    return {x - k * f.x, y - k * f.y, z - k * f.z};
}

void CameraController::LookAt(float x, float z, float y, int side) {
    if (!BattleCGameInterfaceManager::_isruning || Instance == nullptr) return;
    Transform* t = Instance->transform();
    if (t == nullptr) return;
    t->setPosition(Instance->GetLookAtPos(x, z, y, side));
}

void CameraController::LookAtPos(float x, float y, float z, int side) {
    LookAt(x, y, z, side);
}

// Places the rig at once, without curOffset, the focus transition or a look at the follow flag.
void CameraController::FollowLookAt() {
    ClientCharacter* u = _player.get();
    if (u == nullptr) return;
    LookAt(u->GetPositionX(), u->GetPositionZ(), u->GetModelHight() * hightValue, u->GetSide());
}

// With isSide true the yaw is left alone. If the unit does not exist yet, isDelaySetSide hands the
// turn over to SetStartSideInfo, which UpdateFollow calls each frame until a unit is found.
void CameraController::SetFocus(uint32_t id, bool isSide) {
    set_focusPlayerId(id);
    if (isSide) return;
    if (ClientCharacter* u = _player.get())
        set_focusSide(u->GetSide());
    else
        isDelaySetSide = true;
}

void CameraController::SetStartSideInfo() {
    if (!isDelaySetSide) return;
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    // With no id asked for, the main role becomes the focus. The delay flag is cleared only once
    // its unit is found, so a failed lookup is tried again next frame.
    if (_focusPlayerId == 0 || _player) {
        set_focusPlayerId(registry->GetMainRole()->ID());
        if (ClientCharacter* u = _player.get()) {
            isDelaySetSide = false;
            set_focusSide(u->GetSide());
        }
        return;
    }
    if (ClientCharacter* u = registry->GetClientCharacter(_focusPlayerId)) {
        // The unit asked for has appeared: it becomes the focus as well as giving its side, or
        // the camera would never follow it.
        _player = UnitRef(u);
        isDelaySetSide = false;
        set_focusSide(u->GetSide());
    }
}

void CameraController::SetIsFollow(bool flag) {
    set_isFocusFollow(flag);
}

bool CameraController::GetIsFollow() const {
    return get_isFocusFollow();
}

// ---- height, offset and rig pose ----

void CameraController::ChangeCameraType(int /*type*/, float yy, float rotatexx) {
    Transform* t = transform();
    if (t == nullptr) return;
    Vector3 p = t->position();
    p.y = yy;
    t->setPosition(p);
    __heighttarget = yy;
    _defHeighttarget = yy;
    const Vector3 e = t->eulerAngles();
    t->setEulerAngles({rotatexx, e.y, e.z});
}

// Scales the default height, not the current one, so repeated calls do not add up. time is in
// milliseconds: with a default of 20, scale 1.5 and time 500, the target is 30, and after 0.25 s
// the height is 25.
void CameraController::SetHeight(float scale, float time) {
    const float target = _defHeighttarget * scale;
    if (__heighttarget == target) {
        // Already at the wanted height: a running ease is stopped, or it would carry the height
        // away again.
        heightMoveTime = 0;
        return;
    }
    if (time <= 0) {
        heightMoveTime = 0;
        __heighttarget = target;
        return;
    }
    // Starts from the present height, so a call in the middle of an ease causes no jump.
    formHeight = __heighttarget;
    toHeight = target;
    heightMoveTime = time / 1000.0f;
    curHeightMoveTime = 0;
}

// time is in milliseconds, and 0 or less sets the offset at once. The offset's y moves the look
// point along world z.
void CameraController::SetOffset(const Vector2& offset, float time) {
    const float seconds = time / 1000.0f;
    if (seconds <= 0) {
        curOffset = offset;
        return;
    }
    // Offsets closer than about 0.00001 count as equal and start no ease.
    if ((curOffset - offset).sqrMagnitude() < 9.9999994e-11f) return;
    formOffset = curOffset;
    toOffset = offset;
    offsetMoveTime = seconds;
    curOffSetMoveTime = 0;
}

void CameraController::BackupCameraHeight() {
    // Saves the height the rig really has, which can differ from the target; RestoreCameraHeight
    // later makes it the target.
    if (Transform* t = transform()) _cameraheight = t->position().y;
}

void CameraController::C_SetNodePos(float x, float y, float z) {
    if (Transform* t = transform()) t->setPosition({x, y, z});
}

Vector3 CameraController::C_GetNodePos() const {
    Transform* t = transform();
    return t ? t->position() : Vector3();
}

void CameraController::C_SetNodeEulerAngles(float x, float y, float z) {
    if (Transform* t = transform()) t->setEulerAngles({x, y, z});
}

Vector3 CameraController::C_GetNodeEulerAngles() const {
    Transform* t = transform();
    return t ? t->eulerAngles() : Vector3();
}

void CameraController::SetFov(float fov) {
    // The field of view belongs to the main camera, not to the rig that the rest of the class
    // moves.
    if (Camera* c = BattleCGameInterfaceManager::_maincamera.get()) c->setFieldOfView(fov);
}

void CameraController::SetFov(float fov, float fAspect, float fNear, float fFar) {
    Camera* c = BattleCGameInterfaceManager::_maincamera.get();
    if (c == nullptr) return;
    c->setFieldOfView(fov);
    c->setAspect(fAspect);
    c->setNearClipPlane(fNear);
    c->setFarClipPlane(fFar);
}

// ---- game over and road ----

void CameraController::SetTargetLookPos(const Vector3& pos, float time, int failside) {
    if (IsMoveTarget) return;
    targetPos = pos;
    moveTragetTime = time;
    moveTimeStep = 0;
    IsMoveTarget = true;
    roadIdx = 1;
    failSide = failside;
    shakeCount = 0;
    moveTargetEnd = false;
    // failSide and shakeCount are set above because SetRoadList picks the road by the first and
    // overwrites the second. If no road data is loaded, the load's completion calls SetRoadList,
    // and the road steps wait until then.
    if (roadData)
        SetRoadList();
    else
        LoadRoadConfig(false);
    lookAtPos = failside == 1 ? Vector3(208, 0, 208) : Vector3(120, 0, 120);
}

// The focused unit's side picks the first half of the road's name and failSide the second: side 1
// with failSide 1 takes wayPoint_Blue2Blue. Without a unit or data the previous road stays.
void CameraController::SetRoadList() {
    ClientCharacter* u = _player.get();
    if (u == nullptr || !roadData) return;
    const std::vector<Vector3>* road;
    if (u->GetSide() == 1)
        road = failSide == 1 ? &roadData->wayPoint_Blue2Blue : &roadData->wayPoint_Blue2Red;
    else
        road = failSide == 1 ? &roadData->wayPoint_Red2Blue : &roadData->wayPoint_Red2Red;
    // The aliasing constructor points at the vector but shares ownership of the whole data, so a
    // later load that replaces roadData cannot free a road in use.
    roadList = std::shared_ptr<const std::vector<Vector3>>(roadData, road);
    // The whole part of time is the number of points at the road's end that UpdateGameOver passes
    // without turning the rig.
    shakeCount = MathUtil::toInt32(roadData->time);
}

void CameraController::LoadRoadConfig(bool /*loadAsset*/) {
    std::weak_ptr<int> alive = alive_;
    CameraController* self = this;
    AssetsManager::Instance()->LoadAssets(
        strspecialConfigPath,
        [alive, self](const std::string&, Object* asset) {
            // self is a plain pointer and may be used only after alive shows that the controller
            // still exists.
            if (!alive.expired()) self->OnRoadConfigLoaded(asset);
        },
        false, 10, false);
}

void CameraController::OnRoadConfigLoaded(Object* asset) {
    BezierDataConfig cfg;
    // An asset that cannot be read leaves the road data and the current road as they were.
    if (!BezierDataConfig::FromAsset(asset, cfg)) return;
    roadData = std::make_shared<const BezierData>(std::move(cfg.data));
    SetRoadList();
}

// ---- shake ----

Routine CameraController::Shake(float duration, float magnitude) {
    return ShakeRoutine(_gameObject, duration, magnitude);
}

// Static, with its own weak reference to the rig, so a running shake does not depend on the
// controller's lifetime.
Routine CameraController::ShakeRoutine(WeakRef<SceneObject> rig, float duration, float magnitude) {
    SceneObject* o = rig.get();
    if (o == nullptr) co_return;
    const Vector3 p0 = o->transform()->position();
    const Vector3 d = (o->transform()->up() + o->transform()->right()).normalized();
    float elapsed = 0;
    while (elapsed < duration) {
        const float r = Random::range(-1.0f, 1.0f);
        // Added to the present position, so the offsets of successive frames pile up along one
        // diagonal until the end puts the rig back at p0.
        o->transform()->setPosition(o->transform()->position() + d * (r * magnitude));
        elapsed += Time::deltaTime();
        co_await Wait::endOfFrame();
        // The rig can be destroyed during the wait, so the pointer is fetched again before it is
        // used.
        o = rig.get();
        if (o == nullptr) co_return;
    }
    o->transform()->setPosition(p0);
}

void CameraController::AttackedShake(bool isActive) {
    Component* host = mo.get();
    if (host == nullptr) return;
    // The running shake is stopped first, so two never move the rig together; a call with false
    // does no more than that.
    if (shakeRoutine_) host->stopRoutine(shakeRoutine_);
    shakeRoutine_ = RoutineHandle();
    if (isActive) shakeRoutine_ = host->startRoutine(Shake(shakeTime, shakeMagnitude));
}

// ---- free look ----

Vector3 CameraController::GetInputTranslationDirection() {
    Vector3 d;
    if (Input::getKey(KeyCode::W)) d += Vector3(0, 0, 1);
    if (Input::getKey(KeyCode::S)) d += Vector3(0, 0, -1);
    if (Input::getKey(KeyCode::A)) d += Vector3(-1, 0, 0);
    if (Input::getKey(KeyCode::D)) d += Vector3(1, 0, 0);
    if (Input::getKey(KeyCode::Q)) d += Vector3(0, -1, 0);
    if (Input::getKey(KeyCode::E)) d += Vector3(0, 1, 0);
    return d;
}

void CameraController::CameraState::SetFromTransform(const Transform* t) {
    const Vector3 e = t->eulerAngles();
    pitch = e.x;
    yaw = e.y;
    roll = e.z;
    const Vector3 p = t->position();
    x = p.x;
    y = p.y;
    z = p.z;
}

void CameraController::CameraState::Translate(const Vector3& v) {
    // Rotates v by the state's own angles, so a movement is given relative to where the state
    // faces, not in world axes.
    const Vector3 r = Quaternion::euler(Vector3(pitch, yaw, roll)) * v;
    x += r.x;
    y += r.y;
    z += r.z;
}

void CameraController::CameraState::LerpTowards(const CameraState& target, float positionLerpPct,
                                                float rotationLerpPct) {
    const float p = MathUtil::clamp01(positionLerpPct);
    const float r = MathUtil::clamp01(rotationLerpPct);
    // Angles blend as plain numbers, without taking the shorter way round: 350 toward 10 at one
    // half gives 180.
    yaw = MathUtil::lerp(yaw, target.yaw, r);
    pitch = MathUtil::lerp(pitch, target.pitch, r);
    roll = MathUtil::lerp(roll, target.roll, r);
    x = MathUtil::lerp(x, target.x, p);
    y = MathUtil::lerp(y, target.y, p);
    z = MathUtil::lerp(z, target.z, p);
}

void CameraController::CameraState::UpdateTransform(Transform* t) const {
    t->setEulerAngles({pitch, yaw, roll});
    t->setPosition({x, y, z});
}

// ---- per frame ----

void CameraController::Update(float deltaTime) {
    // The modes exclude each other, so height and offset eases stand still during a game-over
    // move.
    if (IsMoveTarget)
        UpdateGameOver(deltaTime);
    else
        UpdateFollow(deltaTime);
}

void CameraController::UpdateFollow(float deltaTime) {
    // A length of 0 means that no ease is running. Both eases advance before the unit is looked
    // at, so they go on with following switched off or no unit present.
    if (heightMoveTime != 0) {
        curHeightMoveTime += deltaTime;
        const float k = Progress(curHeightMoveTime, heightMoveTime);
        __heighttarget = formHeight * (1 - k) + k * toHeight;
        if (k >= 1) {
            __heighttarget = toHeight;
            heightMoveTime = curHeightMoveTime = formHeight = toHeight = 0;
        }
    }
    if (offsetMoveTime != 0) {
        curOffSetMoveTime += deltaTime;
        const float k = Progress(curOffSetMoveTime, offsetMoveTime);
        curOffset = formOffset * (1 - k) + toOffset * k;
        if (k >= 1) {
            curOffset = toOffset;
            offsetMoveTime = curOffSetMoveTime = 0;
            formOffset = toOffset = Vector2();
        }
    }
    ClientCharacter* u = _player.get();
    if (u == nullptr) {
        // A unit found here is followed from the next frame on. The transition's clock has not
        // advanced while waiting, so it starts in full.
        SetStartSideInfo();
        return;
    }
    if (!_isFocusFollow) return;
    // The look point lies at hightValue times the model's height, by default half way up the unit.
    const Vector3 target(u->GetPositionX() + curOffset.x, u->GetModelHight() * hightValue,
                         u->GetPositionZ() + curOffset.y);
    Vector3 look = target;
    if (bChangePlayer) {
        fChangeStep += deltaTime;
        // The frame that passes the end still runs the blend below, with k clamped to 1, and so
        // lands on the target.
        if (fChangeStep > fChangeTime) bChangePlayer = false;
        // A length of 0 lands on the target in the first frame that has time in it.
        const float k =
            fChangeTime > 0 ? MathUtil::clamp01(fChangeStep / fChangeTime) : (fChangeStep > 0 ? 1.0f : 0.0f);
        // Read anew each frame, so k is a share of what is left, not of a fixed distance.
        const Vector3 from = C_GetNodePos();
        look = Vector3(MathUtil::lerp(from.x, target.x, k), MathUtil::lerp(from.y, target.y, k),
                       MathUtil::lerp(from.z, target.z, k));
    }
    LookAt(look.x, look.z, look.y, u->GetSide());
}

void CameraController::UpdateGameOver(float deltaTime) {
    moveTimeStep += deltaTime;
    Transform* t = transform();
    if (!moveTargetEnd) {
        // The blend starts from the present position, so it closes in faster than linearly: with a
        // time of 1 and frames of 0.25, the share left is 0.75, 0.375, 0.094 and 0.
        const float k = Progress(moveTimeStep, moveTragetTime);
        if (t != nullptr) {
            const Vector3 p = t->position();
            t->setPosition({MathUtil::lerp(p.x, targetPos.x, k), MathUtil::lerp(p.y, targetPos.y, k),
                            MathUtil::lerp(p.z, targetPos.z, k)});
        }
        if (moveTimeStep >= moveTragetTime) {
            moveTargetEnd = true;
            moveTimeStep = 0;
        }
        return;
    }
    const std::vector<Vector3>& road = *roadList;
    // Advances one point at most per frame, once 0.01 has built up, and drops the surplus. Frames
    // of 0.016 take a point each, while frames of 0.004 take one in every third.
    if (moveTimeStep < 0.01f || road.empty()) return;
    // Signed, so that n - shakeCount can go below zero for a short road instead of wrapping.
    const int64_t n = static_cast<int64_t>(road.size());
    if (t != nullptr && roadIdx >= 0) {
        // With 100 points and a shakeCount of 20, points 1 to 79 move and turn the rig, 80 to 99
        // only move it, and from 100 on it only turns toward lookAtPos.
        if (roadIdx < n - shakeCount) {
            t->lookAt(lookAtPos);
            t->setPosition(road[static_cast<size_t>(roadIdx)]);
        } else if (roadIdx < n) {
            t->setPosition(road[static_cast<size_t>(roadIdx)]);
        } else {
            t->lookAt(lookAtPos);
        }
    }
    moveTimeStep = 0;
    // Past the end only the turn repeats; the index stops short of overflowing.
    if (roadIdx < INT32_MAX) roadIdx += 1;
}

}  // namespace Saroq
