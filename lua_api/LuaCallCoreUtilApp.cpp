// Application control and device facts, the masked-word filter, and small bit and list helpers.
#include <malloc.h>

#include "core/DataConfigManager.h"
#include "core/GlobalUpdateManager.h"
#include "core/Logger.h"
#include "core/LuaManager.h"
#include "core/Tool.h"
#include "engine/Application.h"
#include "engine/Handheld.h"
#include "engine/SystemInfo.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "net/CommonManager.h"

namespace Saroq {

namespace {

// The pointer from Instance() is dereferenced at once, so the update manager has to exist before a
// script calls an operation that goes through here.
GlobalUpdateManager& Hub() {
    return *GlobalUpdateManager::Instance();
}

}  // namespace

void LuaCallCoreUtil::NormalStartGame() {
    Hub().NormalStartGame();
}
void LuaCallCoreUtil::ReloadGame() {
    Hub().ReloadGame();
}
void LuaCallCoreUtil::OpenLowUpdate(bool isActive) {
    Hub().bOpenLowUpdate = isActive;
}
// Stores the flag and nothing else; the time scale is a separate setting with its own calls.
void LuaCallCoreUtil::SetGamePause(bool pause) {
    Hub().isPause = pause;
}
bool LuaCallCoreUtil::IsGamePause() {
    return Hub().isPause;
}
void LuaCallCoreUtil::SetTimeScale(float scale) {
    Hub().SetTimeScale(scale);
}
float LuaCallCoreUtil::GetTimeScale() {
    return Hub().timescale;
}
void LuaCallCoreUtil::OpenLuaGC(bool bOpen) {
    LuaManager::Instance()->bAutoGC = bOpen;
}
void LuaCallCoreUtil::AutoSystemGC() {
    // Native memory has no collector; the nearest thing is handing the heap's freed pages back to
    // the system, which is what a full collection is asked for on a device.
    malloc_trim(0);
}
void LuaCallCoreUtil::SetConfigJsonToNative(const std::string& str, const std::string& content) {
    DataConfigManager::Instance()->AddConfigs(str, content);
}
void LuaCallCoreUtil::QuitApp() {
    Application::requestQuit();
}
void LuaCallCoreUtil::SetVibrate() {
    Handheld::vibrate();
}
float LuaCallCoreUtil::GetBatteryLevel() {
    const float level = SystemInfo::batteryLevel();
    // A negative reading becomes zero: -1 gives 0.0, while 0.35 stays 0.35. A script therefore
    // cannot tell an empty battery from a negative reading.
    return level < 0 ? 0.0f : level;
}
int32_t LuaCallCoreUtil::GetNowPlatform() {
    return 1;
}
bool LuaCallCoreUtil::EDITOR_IsEditor() {
    return false;
}
void LuaCallCoreUtil::WriteLogToFile(const std::string& info) {
    Tool::WriteLogToFile(info);
}
void LuaCallCoreUtil::CloseLogToFile() {
    Tool::CloseLogToFile();
}
void LuaCallCoreUtil::SetAttackEffectType(int32_t type) {
    // The number is reduced to a yes or no: 0 passes true, and 1, 2 or -1 all pass false.
    CommonManager::Instance()->SetAttackType(type == 0);
}

bool LuaCallCoreUtil::CheckHasMaskWord(const std::string& content) {
    return CommonManager::Instance()->CheckHasMaskWord(content);
}
std::string LuaCallCoreUtil::ReplaceFile(const std::string& content) {
    // The manager edits its argument in place, so it works on a copy and the caller's text stays
    // as it was. The copy is returned only when the call reports true; otherwise the original goes
    // back unchanged.
    std::string text = content;
    if (CommonManager::Instance()->ReplaceFile(text)) return text;
    Logger::Log("content not have unWord");
    return content;
}
bool LuaCallCoreUtil::IsTextFilter(const std::string& content) {
    // The call needs somewhere to put its output, but only the verdict is wanted here, so the text
    // is dropped. TextFilter makes the same call with the fourth argument false and keeps the
    // text.
    std::string result;
    return CommonManager::Instance()->Filter(content, result, 1, true, false, "*");
}
std::string LuaCallCoreUtil::TextFilter(const std::string& content) {
    std::string result;
    // The output is used only on a true result; on false the input is returned, so a script gets
    // usable text either way.
    if (CommonManager::Instance()->Filter(content, result, 1, false, false, "*")) return result;
    Logger::Log("content not have unWord");
    return content;
}

uint32_t LuaCallCoreUtil::Bit_LeftShift(int32_t value, uint32_t num) {
    // The first argument is the shift count; only its low five bits count, as for a 32-bit shift.
    return num << (static_cast<uint32_t>(value) & 31u);
}
uint32_t LuaCallCoreUtil::Bit_Or(uint32_t value, uint32_t num) {
    return value | num;
}

bool LuaCallCoreUtil::HasElementOfInt(const std::vector<int32_t>* list, int32_t value) {
    return Tool::HasElementOfList(list, value);
}
bool LuaCallCoreUtil::HasElementOfUInt(const std::vector<uint32_t>* list, uint32_t value) {
    return Tool::HasElementOfList(list, value);
}
bool LuaCallCoreUtil::HasElementOfString(const std::vector<std::string>* list, const std::string& value) {
    return Tool::HasElementOfList(list, value);
}
bool LuaCallCoreUtil::GetElementOfInt(const std::vector<int32_t>* list, int32_t idx, int32_t& value) {
    return Tool::GetElementOfList(list, idx, value);
}
bool LuaCallCoreUtil::GetElementOfUInt(const std::vector<uint32_t>* list, int32_t idx, uint32_t& value) {
    return Tool::GetElementOfList(list, idx, value);
}
bool LuaCallCoreUtil::GetElementOfString(const std::vector<std::string>* list, int32_t idx,
                                         std::optional<std::string>& value) {
    std::string element;
    const bool found = Tool::GetElementOfList(list, idx, element);
    // A miss resets the value to nullopt, which keeps "not found" apart from a found but empty
    // string.
    value = found ? std::optional<std::string>(std::move(element)) : std::nullopt;
    return found;
}

}  // namespace Saroq
