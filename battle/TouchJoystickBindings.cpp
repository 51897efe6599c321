/*
 * Exposes the move joystick to Lua as the class TouchJoystick. Bind registers everything in one
 * chain on the given environment: methods and properties run small lambdas that call into the
 * joystick, while fields are bound straight to data members. Scripts therefore work on the
 * joystick's live state, such as its thumb position and finger id, and not on a separate copy. The
 * joystick type crosses as an integer, 0 for dynamic and 1 for static.
 */
#include "battle/TouchJoystickBindings.h"

#include "battle/TouchJoystick.h"
#include "lua/LuaClass.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaEnv.h"

namespace TouchJoystickBindings {

// The strings are the names scripts use, so a C++ member can be renamed without touching scripts
// as long as its string stays.
void Bind(LuaEnv& env) {
    using J = TouchJoystick;
    // The static touch queries are bound as methods, so their lambdas take a joystick and ignore
    // it. Writing visible or activated goes through setVisibility or setActivated instead of
    // storing the flag here. The horizontal and vertical properties have a getter alone, because
    // the joystick works out the axis values itself from the thumb offset. A write to a plain
    // field runs none of the joystick's methods, so setting resetPosition does not pass through
    // SetResetPositionX or SetResetPositionY.
    LuaClass<J>(env, "TouchJoystick")
        .Method("SetResetPositionX", [](J& j, float x) { j.SetResetPositionX(x); })
        .Method("SetResetPositionY", [](J& j, float y) { j.SetResetPositionY(y); })
        .Method("SetBoundPositionX", [](J& j, float x) { j.SetBoundPositionX(x); })
        .Method("SetBoundPositionY", [](J& j, float y) { j.SetBoundPositionY(y); })
        .Method("SetBoundLimitTouch", [](J& j, bool on) { j.SetBoundLimitTouch(on); })
        .Method("SetJoystickType", [](J& j, int32_t t) { j.SetJoystickType(static_cast<JoystickType>(t)); })
        .Method("IsInJoystickCtrl", [](J& j) { return j.IsInJoystickCtrl(); })
        .Method("GetRadius", [](J& j) { return j.GetRadius(); })
        .Method("GetRadius1", [](J& j) { return j.GetRadius1(); })
        .Method("GetTouchCount", [](J&) { return J::GetTouchCount(); })
        .Method("IsTouchID", [](J&, int32_t id) { return J::IsTouchID(id); })
        .Method("IsTouchIdStateEnd", [](J&, int32_t id) { return J::IsTouchIdStateEnd(id); })
        .Method("EndRefreshThumbPositionInLimit", [](J& j) { j.EndRefreshThumbPositionInLimit(); })
        .Method("CheckLimitPosition", [](J& j, Vector2 p) { return j.CheckLimitPosition(p); })
        .Method("GetLimitPosition", [](J& j, Vector2 p) { return j.GetLimitPosition(p); })
        .Method("RefreshThumbPositionInLimit", [](J& j, Vector2 p) { j.RefreshThumbPositionInLimit(p); })
        .Method("GetTouchOverJoystickAreaLimitPos", [](J& j) { return j.GetTouchOverJoystickAreaLimitPos(); })
        .Method("RealOnDrag", [](J& j, Vector2 p) { j.RealOnDrag(p); })
        .Method("OnUp", [](J& j, bool real) { j.OnUp(real); })
        .Method("UpdateJoystick", [](J& j) { j.UpdateJoystick(); })
        .Method("SetTapCount", [](J& j, int32_t i) { j.SetTapCount(i); })
        .Method("IsTapCount", [](J& j, int32_t i) { return j.IsTapCount(i); })
        .Method("InitCurve", [](J& j) { j.InitCurve(); })
        .Method("SetVisible", [](J& j, bool on) { j.SetVisible(on); })
        .Property(
            "visible", [](J& j) { return j.visible; }, [](J& j, bool on) { j.setVisibility(on); })
        .Property(
            "activated", [](J& j) { return j.activated; }, [](J& j, bool on) { j.setActivated(on); })
        .Property("horizontal", [](J& j) { return j.axisX.axisValue; })
        .Property("vertical", [](J& j) { return j.axisY.axisValue; })
        .Property(
            "joystickType", [](J& j) { return static_cast<int32_t>(j.joystickType); },
            [](J& j, int32_t t) { j.joystickType = static_cast<JoystickType>(t); })
        .Property(
            "IsNoReturnThumb", [](J& j) { return j.IsNoReturnThumb(); },
            [](J& j, bool on) { j.SetIsNoReturnThumb(on); })
        .Property(
            "IsNoOffsetThumb", [](J& j) { return j.IsNoOffsetThumb(); },
            [](J& j, bool on) { j.SetIsNoOffsetThumb(on); })
        .Field("isDynamicResetPos", &J::isDynamicResetPos)
        .Field("isBoundTouch", &J::isBoundTouch)
        .Field("resetPosition", &J::resetPosition)
        .Field("oriPosition", &J::oriPosition)
        .Field("boundPosition", &J::boundPosition)
        .Field("pointPosition", &J::pointPosition)
        .Field("thumbPosition", &J::thumbPosition)
        .Field("allowJoystickOverTouchPad", &J::allowJoystickOverTouchPad)
        .Field("radiusBaseValue", &J::radiusBaseValue)
        .Field("tapIdx", &J::tapIdx)
        .Field("fingerId", &J::fingerId)
        .Field("pointId", &J::pointId);
}

}  // namespace TouchJoystickBindings
