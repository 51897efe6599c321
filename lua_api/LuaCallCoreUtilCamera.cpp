// The battle camera rig and the on-screen move joystick. The camera rules exist only once the first
// battle view has made them, so every camera operation tests for them and logs when they are
// missing; the joystick is the one registered with the pre-move manager.
#include <string>

#include "battle/CameraController.h"
#include "battle/PreMoveMgr.h"
#include "battle/TouchJoystick.h"
#include "core/Logger.h"
#include "engine/SceneObject.h"
#include "kits/touch/TouchAxis.h"
#include "kits/touch/TouchControl.h"
#include "lua_api/LuaCallCoreUtil.h"

namespace Saroq {

namespace {

// The camera rules, or null after logging "<name> CameraController.Instance is null".
CameraController* Rig(const char* name) {
    // The instance is fetched anew on each call and not kept, so a rig created later is picked up
    // by the next operation. The error is logged for every call made while it is missing; a script
    // that polls a getter too early logs once per poll.
    CameraController* rig = CameraController::Instance;
    if (rig == nullptr) Logger::LogError(std::string(name) + " CameraController.Instance is null");
    return rig;
}

// May return null when no joystick is registered, which is why the setters below test the result
// and then silently do nothing. Unlike Rig, it logs nothing.
TouchJoystick* Joystick() {
    return PreMoveMgr::Instance()->GetJoystickObj();
}

}  // namespace

void LuaCallCoreUtil::CameraController_SetIsFollow(bool isfllow) {
    if (CameraController* rig = Rig("CameraController_SetIsFollow")) rig->SetIsFollow(isfllow);
}
bool LuaCallCoreUtil::CameraController_GetIsFollow() {
    CameraController* rig = Rig("CameraController_GetIsFollows");
    // The null test comes first and short-circuits, so false means either that the camera is not
    // following or that there is no rig yet.
    return rig != nullptr && rig->GetIsFollow();
}
void LuaCallCoreUtil::CameraController_FollowLookAt() {
    if (CameraController* rig = Rig("CameraController_FollowLookAt")) rig->FollowLookAt();
}
void LuaCallCoreUtil::CameraController_SetHeight(float scale, float time) {
    if (CameraController* rig = Rig("CameraController_SetHeight")) rig->SetHeight(scale, time);
}
void LuaCallCoreUtil::CameraController_SetOffset(const Vector2& scale, float time) {
    if (CameraController* rig = Rig("CameraController_SetOffset")) rig->SetOffset(scale, time);
}
Vector3 LuaCallCoreUtil::CameraController_C_GetNodePos() {
    CameraController* rig = Rig("CameraController_C_GetNodePos");
    // Without a rig the caller gets the zero vector, which looks the same as a node standing at
    // the origin; the logged error is the only difference.
    return rig != nullptr ? rig->C_GetNodePos() : Vector3::zero();
}
void LuaCallCoreUtil::CameraController_C_SetNodePos(float x, float y, float z) {
    if (CameraController* rig = Rig("CameraController_C_SetNodePos")) rig->C_SetNodePos(x, y, z);
}
void LuaCallCoreUtil::CameraController_C_SetNodeEulerAngles(float x, float y, float z) {
    if (CameraController* rig = Rig("CameraController_C_SetNodeEulerAngles"))
        rig->C_SetNodeEulerAngles(x, y, z);
}
Vector3 LuaCallCoreUtil::CameraController_C_GetNodeEulerAngles() {
    CameraController* rig = Rig("CameraController_C_GetNodeEulerAngles");
    return rig != nullptr ? rig->C_GetNodeEulerAngles() : Vector3::zero();
}
float LuaCallCoreUtil::CameraController_hightValue() {
    CameraController* rig = Rig("CameraController_hightValue");
    // Reads the rig's field directly, the same one CameraController_SetHightValue writes, so a
    // value set there comes back here until something else changes it.
    return rig != nullptr ? rig->hightValue : 0.0f;
}
void LuaCallCoreUtil::CameraController_SetHightValue(float hightValue) {
    if (CameraController* rig = Rig("CameraController_SetHightValue")) rig->hightValue = hightValue;
}
void LuaCallCoreUtil::CameraController_SetChangeTime(float value) {
    // A plain field write: nothing on the rig runs at this moment, and the new time counts from
    // whenever the rig next reads it. CameraController_SetChangePlayer works the same way.
    if (CameraController* rig = Rig("CameraController_SetChangeNum")) rig->fChangeTime = value;
}
void LuaCallCoreUtil::CameraController_SetChangePlayer(bool value) {
    if (CameraController* rig = Rig("CameraController_SetChangePlayer")) rig->bChangePlayer = value;
}
void LuaCallCoreUtil::CameraController_SetFocus(uint32_t id, bool isSide) {
    if (CameraController* rig = Rig("CameraController_SetFocus")) rig->SetFocus(id, isSide);
}
uint32_t LuaCallCoreUtil::CameraController_focusPlayerId() {
    CameraController* rig = Rig("CameraController_focusPlayerId");
    // 0 stands in for a missing rig, so a script should not take 0 alone as a focused player.
    return rig != nullptr ? rig->get_focusPlayerId() : 0;
}
void LuaCallCoreUtil::CameraController_SetStartSideInfo() {
    if (CameraController* rig = Rig("CameraController_SetStartSideInfo")) rig->SetStartSideInfo();
}
SceneObject* LuaCallCoreUtil::CameraController_GetCameraControllerObj() {
    CameraController* rig = Rig("CameraController_GetCameraControllerObj");
    // Null when there is no rig; otherwise the rig's own scene object, not a copy, so what a
    // script does to it affects the live camera.
    return rig != nullptr ? rig->get_gameObject() : nullptr;
}
void LuaCallCoreUtil::CameraController_SetFov(float fov) {
    if (CameraController* rig = Rig("CameraController_SetFov")) rig->SetFov(fov);
}
// LookAt is static, so the rig is looked up only as a test that the camera rules exist. The third
// number is the height, not the second: LookAt(10, 20, 3, 1) means ground x 10, ground z 20,
// height 3 and side 1.
void LuaCallCoreUtil::CameraController_LookAt(float x, float y, float z, int32_t side) {
    // The rules read these as ground x, ground z, height and side.
    if (Rig("CameraController_LookAt") != nullptr) CameraController::LookAt(x, y, z, side);
}
void LuaCallCoreUtil::CameraController_ChangeCameraType(int32_t type, float y, float rotatex) {
    // Does its own test instead of using Rig, because a missing rig is an ordinary log line here
    // and not an error.
    CameraController* rig = CameraController::Instance;
    if (rig == nullptr) {
        Logger::Log("CameraController_ChangeCameraType CameraController.Instance is null");
        return;
    }
    rig->ChangeCameraType(type, y, rotatex);
}

// The joystick is handed to the pre-move manager and no pointer is kept here. The setters below
// ask the manager again on each call, so they follow whichever joystick is registered at that
// time.
void LuaCallCoreUtil::SetJoystickObj(TouchJoystick* joy) {
    PreMoveMgr::Instance()->SetJoystickObj(joy);
}
void LuaCallCoreUtil::ClearJoystickObj() {
    PreMoveMgr::Instance()->ClearJoystickObj();
}
void LuaCallCoreUtil::SetJoystickPos(float x) {
    if (TouchJoystick* joy = Joystick()) joy->SetResetPositionX(x);
}
void LuaCallCoreUtil::SetJoystickPosY(float y) {
    if (TouchJoystick* joy = Joystick()) joy->SetResetPositionY(y);
}
void LuaCallCoreUtil::SetJoystickBoundPositionX(float x) {
    if (TouchJoystick* joy = Joystick()) joy->SetBoundPositionX(x);
}
void LuaCallCoreUtil::SetJoystickBoundPositionY(float y) {
    if (TouchJoystick* joy = Joystick()) joy->SetBoundPositionY(y);
}
void LuaCallCoreUtil::SetJoysticBoundTouchEnable(bool istouch) {
    if (TouchJoystick* joy = Joystick()) joy->isBoundTouch = istouch;
}
void LuaCallCoreUtil::SetJoystickType(int32_t type) {
    // The script's number becomes the enum value directly, so the numbering of JoystickType is
    // part of what scripts rely on; reordering it would change what existing calls select.
    if (TouchJoystick* joy = Joystick()) joy->joystickType = static_cast<JoystickType>(type);
}
// Sets the same dead zone on the horizontal and vertical axes. An axis that is not found is
// skipped and the other is still set. For example, 0.2 goes to both, while 1.0 lies outside the
// accepted range and leaves them as they were.
void LuaCallCoreUtil::SetJoystickSensitivity(float value) {
    // The axes of the live touch controls, whether or not a joystick is registered. The axis
    // refuses (and logs) a dead zone outside [0, 1).
    for (const char* name : {"Horizontal", "Vertical"})
        if (TouchAxis* axis = TouchControl::FindAxis(name)) axis->SetDeadValue(value);
}

}  // namespace Saroq
