// The player's graphics settings: device and unit quality, anti-aliasing, vertical sync, frame
// rate, resolution, culling switches and the battle post-processing layers.
#include "battle/BattleCGameInterfaceManager.h"
#include "effects/DevicePerformanceUtil.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/Application.h"
#include "engine/Screen.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "units/ClientCharacterManager.h"

namespace Saroq {

namespace {

BattleCGameInterfaceManager& Battle() {
    return *BattleCGameInterfaceManager::Instance();
}

}  // namespace

void LuaCallCoreUtil::DevicePerformanceUtil_SetQualitySettings(int32_t level) {
    // The cast to the enum happens only inside this range, so SetQualitySettings gets no number
    // below Low or above High. A level added outside these two ends would need the test widened,
    // or it would fall to the device's choice.
    if (level >= static_cast<int32_t>(QualityLevel::Low) && level <= static_cast<int32_t>(QualityLevel::High))
        DevicePerformanceUtil::SetQualitySettings(static_cast<QualityLevel>(level));
    else
        DevicePerformanceUtil::ModifySettingsBasedOnPerformance();  // any other value: the device decides
}
// The number is passed on as it is; there is no range test here as there is for the quality level.
void LuaCallCoreUtil::DevicePerformanceUtil_SetAntiAliasing(int32_t level) {
    DevicePerformanceUtil::SetAntiAliasing(level);
}
int32_t LuaCallCoreUtil::DevicePerformanceUtil_GetAntiAliasing() {
    return DevicePerformanceUtil::GetAntiAliasing();
}
void LuaCallCoreUtil::DevicePerformanceUtil_SetVSyncCount(int32_t level) {
    DevicePerformanceUtil::SetVSyncCount(level);
}
int32_t LuaCallCoreUtil::DevicePerformanceUtil_GetVSyncCount() {
    return DevicePerformanceUtil::GetVSyncCount();
}
// Kept by the unit manager, apart from the device quality above: setting one here does not set the
// other, so a script that wants both calls both.
void LuaCallCoreUtil::CCM_SetGameQuality(int32_t quality) {
    ClientCharacterManager::Instance()->SetGameQuality(quality);
}
int32_t LuaCallCoreUtil::CCM_GetGameQuality() {
    return ClientCharacterManager::Instance()->GetGameQuality();
}
bool LuaCallCoreUtil::SetGameTargetFrameRate(int32_t farme) {
    Application::setTargetFrameRate(farme);
    // True on each call, so it is no sign that the engine took the rate.
    return true;
}
void LuaCallCoreUtil::SetResolution(int32_t width, int32_t height, bool fullscreen,
                                    int32_t preferredRefreshRate) {
    // The screen refuses (and logs) a size that is not positive or a negative rate.
    Screen::setResolution(width, height, fullscreen, preferredRefreshRate);
}
// The limit belongs to the culling system's instance, while the on and off switch below is a
// static call. Setting a limit does not itself turn culling on.
void LuaCallCoreUtil::SetLimintY(float y) {
    DynamicCullingSystem::Instance()->SetLimitY(y);
}
void LuaCallCoreUtil::SetDCSState(bool bopen) {
    DynamicCullingSystem::SetDCSState(bopen);
}

// Each switch here is passed on alone: this call changes no layer's own setting, and a layer's
// call does not touch this one.
void LuaCallCoreUtil::SetPostProcessEnable(bool b) {
    Battle().SetPostProcessEnable(b);
}
void LuaCallCoreUtil::SetBloomLayerEnable(bool b) {
    Battle().SetBloomLayerEnable(b);
}
void LuaCallCoreUtil::SetChromaticLayerEnable(bool b) {
    Battle().SetChromaticLayerEnable(b);
}
void LuaCallCoreUtil::SetColorGradingayerEnable(bool b) {
    Battle().SetColorGradingayerEnable(b);
}
void LuaCallCoreUtil::SetVignetteLayerEnable(bool b) {
    Battle().SetVignetteLayerEnable(b);
}
// The getters ask the battle manager each time instead of a copy kept here, so scripts also see
// changes made elsewhere.
bool LuaCallCoreUtil::GetPostProcessEnable() {
    return Battle().GetPostProcessEnable();
}
bool LuaCallCoreUtil::GetBloomLayerEnable() {
    return Battle().GetBloomLayerEnable();
}
bool LuaCallCoreUtil::GetChromaticLayerEnable() {
    return Battle().GetChromaticLayerEnable();
}
bool LuaCallCoreUtil::GetColorGradingayerEnable() {
    return Battle().GetColorGradingayerEnable();
}
bool LuaCallCoreUtil::GetVignetteLayerEnable() {
    return Battle().GetVignetteLayerEnable();
}

}  // namespace Saroq
