/*
 * Registers two script classes on a Lua environment: the camera manager, reached through its
 * singleton, and the camera controller. Scripts get the controller from the manager's
 * cameraController property or from the controller's own static Instance. Methods and computed
 * properties go through lambdas that pass the arguments on and hold no logic, so the behaviour
 * stays in the two classes. Plain data is bound by pointer to the variable itself, with no
 * function of the class in between.
 */
#include "battle/BattleCGameInterfaceManagerBindings.h"

#include "battle/BattleCGameInterfaceManager.h"
#include "battle/CameraController.h"
#include "effects/DevicePerformanceUtil.h"
#include "engine/SceneObject.h"
#include "lua/LuaClass.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaEnv.h"

namespace BattleCGameInterfaceManagerBindings {

// The quoted names are what scripts look up, while the lambdas name the C++ members, so a member
// can be renamed here without touching any script as long as its string stays the same. That holds
// for odd spellings such as SetColorGradingayerEnable too. Both classes go into the environment
// passed in; nothing is kept between calls, so each environment needs its own Bind.
void Bind(LuaEnv& env) {
    using M = Saroq::BattleCGameInterfaceManager;
    // The quality level arrives as int32_t and is cast to QualityLevel, an enum over int, so the
    // number reaches SetGGPLevel unchanged. The lambda for GetOrCreateSoundListener drops the
    // returned object: scripts can make sure the listener exists but get no handle to it.
    // cameraController has a getter only and hands out the raw pointer of a unique_ptr, so the
    // manager stays the owner; it is null when there is no controller, and scripts should read it
    // again after Start instead of keeping an old one.
    LuaClass<M>(env, "Saroq.BattleCGameInterfaceManager")
        .Static("Instance", [] { return M::Instance(); })
        .Method("Start", [](M& m) { m.Start(); })
        .Method("InitCamera", [](M& m) { m.InitCamera(); })
        .Method("DelCamera", [](M& m) { m.DelCamera(); })
        .Method("DestroyCamera", [](M& m) { m.DestroyCamera(); })
        .Method("End", [](M& m) { m.End(); })
        .Method("SetFocus", [](M& m, uint32_t id, bool isSide) { m.SetFocus(id, isSide); })
        .Method("GetPostProcessComponent", [](M& m) { m.GetPostProcessComponent(); })
        .Method("SetGGPLevel", [](M& m, int32_t level) { m.SetGGPLevel(static_cast<QualityLevel>(level)); })
        .Method("SetPostProcessEnable", [](M& m, bool on) { m.SetPostProcessEnable(on); })
        .Method("SetBloomLayerEnable", [](M& m, bool on) { m.SetBloomLayerEnable(on); })
        .Method("SetChromaticLayerEnable", [](M& m, bool on) { m.SetChromaticLayerEnable(on); })
        .Method("SetVignetteLayerEnable", [](M& m, bool on) { m.SetVignetteLayerEnable(on); })
        .Method("SetColorGradingayerEnable", [](M& m, bool on) { m.SetColorGradingayerEnable(on); })
        .Method("GetPostProcessEnable", [](M& m) { return m.GetPostProcessEnable(); })
        .Method("GetBloomLayerEnable", [](M& m) { return m.GetBloomLayerEnable(); })
        .Method("GetChromaticLayerEnable", [](M& m) { return m.GetChromaticLayerEnable(); })
        .Method("GetVignetteLayerEnable", [](M& m) { return m.GetVignetteLayerEnable(); })
        .Method("GetColorGradingayerEnable", [](M& m) { return m.GetColorGradingayerEnable(); })
        .Method("GetOrCreateSoundListener", [](M& m) { m.GetOrCreateSoundListener(); })
        .Method("UpdateSoundListenerPosition", [](M& m) { m.UpdateSoundListenerPosition(); })
        .Property("cameraController", [](M& m) { return m.cameraController.get(); })
        .Field("cacheID", &M::cacheID)
        .Field("cacheisSide", &M::cacheisSide)
        .StaticField("_terrainheight", &M::_terrainheight)
        .StaticField("_isruning", &M::_isruning);

    using C = Saroq::CameraController;
    // Entries with a getter and setter pair, such as isFocusFollow or _heighttarget, run the
    // controller's accessors, while _speed and _locky are written straight into the static
    // variables. LookAt and GetLookAtPos take the ground coordinates first and y third: LookAt(10,
    // 20, 3, side) means x 10, z 20, y 3. The C_SetNodePos and C_SetNodeEulerAngles entries take
    // the usual x, y, z order, so arguments can't be copied from one group to the other.
    LuaClass<C>(env, "Saroq.CameraController")
        .StaticProperty("Instance", [] { return C::Instance; })
        .StaticProperty(
            "isFocusFollow", [] { return C::get_isFocusFollow(); }, [](bool on) { C::set_isFocusFollow(on); })
        .StaticProperty(
            "_heighttarget", [] { return C::get_heighttarget(); }, [](float h) { C::set_heighttarget(h); })
        .StaticField("_speed", &C::_speed)
        .StaticField("_locky", &C::_locky)
        .Static("LookAt", [](float x, float z, float y, int32_t side) { C::LookAt(x, z, y, side); })
        .Static("SetCameraHeight", [](float h) { C::SetCameraHeight(h); })
        .Static("RestoreCameraHeight", [] { C::RestoreCameraHeight(); })
        .Static("LockY", [](bool on) { C::LockY(on); })
        .Property(
            "focusPlayerId", [](C& c) { return c.get_focusPlayerId(); },
            [](C& c, uint32_t id) { c.set_focusPlayerId(id); })
        .Property(
            "focusSide", [](C& c) { return c.get_focusSide(); },
            [](C& c, uint32_t side) { c.set_focusSide(side); })
        .Property(
            "gameObject", [](C& c) { return c.get_gameObject(); },
            [](C& c, SceneObject* o) { c.set_gameObject(o); })
        .Field("hightValue", &C::hightValue)
        .Field("fChangeTime", &C::fChangeTime)
        .Field("bChangePlayer", &C::bChangePlayer)
        .Method("SetIsFollow", [](C& c, bool on) { c.SetIsFollow(on); })
        .Method("GetIsFollow", [](C& c) { return c.GetIsFollow(); })
        .Method("FollowLookAt", [](C& c) { c.FollowLookAt(); })
        .Method("SetHeight", [](C& c, float scale, float time) { c.SetHeight(scale, time); })
        .Method("SetOffset", [](C& c, const Vector2& offset, float time) { c.SetOffset(offset, time); })
        .Method("C_GetNodePos", [](C& c) { return c.C_GetNodePos(); })
        .Method("C_SetNodePos", [](C& c, float x, float y, float z) { c.C_SetNodePos(x, y, z); })
        .Method("C_GetNodeEulerAngles", [](C& c) { return c.C_GetNodeEulerAngles(); })
        .Method("C_SetNodeEulerAngles",
                [](C& c, float x, float y, float z) { c.C_SetNodeEulerAngles(x, y, z); })
        .Method("SetFocus", [](C& c, uint32_t id, bool isSide) { c.SetFocus(id, isSide); })
        .Method("SetStartSideInfo", [](C& c) { c.SetStartSideInfo(); })
        .Method("SetFov", [](C& c, float fov) { c.SetFov(fov); })
        .Method("ChangeCameraType",
                [](C& c, int32_t type, float yy, float rotatexx) { c.ChangeCameraType(type, yy, rotatexx); })
        .Method("GetLookAtPos",
                [](C& c, float x, float z, float y, int32_t side) { return c.GetLookAtPos(x, z, y, side); })
        .Method("SetTargetLookPos", [](C& c, const Vector3& pos, float time,
                                       int32_t failside) { c.SetTargetLookPos(pos, time, failside); })
        .Method("ClearTargetLookPos", [](C& c) { c.ClearTargetLookPos(); })
        .Method("AttackedShake", [](C& c, bool on) { c.AttackedShake(on); });
}

}  // namespace BattleCGameInterfaceManagerBindings
