// Sound banks, music, voice, temporary, 2D and 3D sounds, parameters, volumes, VCAs, buses and the
// broadcast sound: each operation hands its arguments unchanged to the sound manager.
#include "lua_api/LuaCallCoreUtil.h"
#include "platform/SoundManager.h"

namespace Saroq {

namespace {

// Fetches the manager on every call and keeps no pointer to it. The instance must exist before a
// script makes its first sound call, since it is dereferenced at once.
SoundManager& Sound() {
    return *SoundManager::Instance();
}

}  // namespace

// The callback is moved into the manager, which decides when to run it; nothing is called from
// here.
void LuaCallCoreUtil::LoadBank(const std::string& filename, std::function<void(bool)> action) {
    Sound().LoadBank(filename, std::move(action));
}
void LuaCallCoreUtil::UnloadBank(const std::string& filename, bool bForce) {
    Sound().UnloadBank(filename, bForce);
}
void LuaCallCoreUtil::UnloadAllBank() {
    Sound().UnloadAllBank();
}
void LuaCallCoreUtil::LoadPickBank(const std::string& filename) {
    Sound().LoadPickBank(filename);
}
// Takes no name, unlike UnloadBank, so the manager itself has to know which pick bank is loaded.
// The hero bank pair works the same way.
void LuaCallCoreUtil::UnloadPickBank() {
    Sound().UnloadPickBank();
}
void LuaCallCoreUtil::LoadHeroBank(const std::string& filename) {
    Sound().LoadHeroBank(filename);
}
void LuaCallCoreUtil::UnloadHeroBank() {
    Sound().UnloadHeroBank();
}
bool LuaCallCoreUtil::CheckEventInBank(const std::string& bankname, const std::string& eventname) {
    return Sound().CheckEventInBank(bankname, eventname);
}
bool LuaCallCoreUtil::HasEvent(const std::string& eventName) {
    return Sound().HasEvent(eventName);
}
int32_t LuaCallCoreUtil::PlayMusicEvent(const std::string& eventname) {
    return Sound().PlayMusicEvent(eventname);
}
// No volume is clamped or checked in these forwarders, so an out-of-range value reaches the
// manager as the script gave it.
void LuaCallCoreUtil::SetMusicEventVolume(float volume) {
    Sound().SetMusicEventVolume(volume);
}
void LuaCallCoreUtil::StopMusicEvent() {
    Sound().StopMusicEvent();
}
void LuaCallCoreUtil::PlayVoiceEvent(const std::string& eventname) {
    Sound().PlayVoiceEvent(eventname);
}
void LuaCallCoreUtil::SetVoiceEventVolume(float volume) {
    Sound().SetVoiceEventVolume(volume);
}
void LuaCallCoreUtil::StopVoiceEvent() {
    Sound().StopVoiceEvent();
}
// stopmode travels as a plain integer, so its meaning and range are settled in the manager, here
// and in StopPlayTempBank.
void LuaCallCoreUtil::SetTempBankNormallizeTime(const std::string& eventname, float normallize, float volume,
                                                int32_t stopmode) {
    Sound().SetTempBankNormallizeTime(eventname, normallize, volume, stopmode);
}
void LuaCallCoreUtil::StopPlayTempBank(int32_t stopmode) {
    Sound().StopPlayTempBank(stopmode);
}
void LuaCallCoreUtil::Play2DEvent(const std::string& eventName, bool isCallBack) {
    Sound().Play2DEvent(eventName, isCallBack);
}
void LuaCallCoreUtil::Play2DEventWithVolume(const std::string& eventName, bool isCallBack, float volume) {
    Sound().Play2DEventWithVolume(eventName, isCallBack, volume);
}
void LuaCallCoreUtil::SetClickVolume(float volume) {
    Sound().SetClickVolume(volume);
}
int32_t LuaCallCoreUtil::PlaySoundEventAtPos(const std::string& strEventPath, float x, float y, float z) {
    return Sound().PlaySoundEventAtPos(strEventPath, x, y, z);
}
// The player is named by id and not looked up here, so an id without a unit is for the manager to
// handle. The same goes for the bullet id below.
int32_t LuaCallCoreUtil::Play3DEventBindPlayer(const std::string& strEventPath, uint32_t uPlayerID) {
    return Sound().Play3DEventBindPlayer(strEventPath, uPlayerID);
}
int32_t LuaCallCoreUtil::Play3DEventBindEffect(const std::string& strEventPath, uint32_t uBulletID) {
    return Sound().Play3DEventBindEffect(strEventPath, uBulletID);
}
// The ID goes on without a call to IsValid, so a script that may hold an outdated one should ask
// IsValid itself.
void LuaCallCoreUtil::SetParamValue(int32_t ID, const std::string& strParam, float fValue) {
    Sound().SetParamValue(ID, strParam, fValue);
}
void LuaCallCoreUtil::SetSoundVolume(int32_t ID, float fValue) {
    Sound().SetSoundVolume(ID, fValue);
}
bool LuaCallCoreUtil::IsValid(int32_t ID) {
    return Sound().IsValid(ID);
}
// The one forwarder here whose name differs from the manager's method, so a search for the script
// name does not lead to StopSoundInstance.
void LuaCallCoreUtil::StopSoundIns(int32_t id) {
    Sound().StopSoundInstance(id);
}
// Turns a name into the integer form that the two VCA volume calls take. Buses have no such step
// and are named by string on each call.
int32_t LuaCallCoreUtil::GetVCA(const std::string& strVCA) {
    return Sound().GetVCA(strVCA);
}
void LuaCallCoreUtil::SetVCAVolume(int32_t ID, float fValue) {
    Sound().SetVCAVolume(ID, fValue);
}
float LuaCallCoreUtil::GetVCAVolume(int32_t ID) {
    return Sound().GetVCAVolume(ID);
}
void LuaCallCoreUtil::SetBUSVolume(const std::string& name, float fValue) {
    Sound().SetBUSVolume(name, fValue);
}
float LuaCallCoreUtil::GetBUSVolume(const std::string& name) {
    return Sound().GetBUSVolume(name);
}
int32_t LuaCallCoreUtil::PlayBroadCast(const std::string& strEvent) {
    return Sound().PlayBroadCast(strEvent);
}
// Takes only a mode, so the integer returned by PlayBroadCast is not needed to stop the broadcast.
void LuaCallCoreUtil::StopPlayingBroadCast(int32_t iMode) {
    Sound().StopPlayingBroadCast(iMode);
}
bool LuaCallCoreUtil::CheckIfPlayingBcValid() {
    return Sound().CheckIfPlayingBcValid();
}

}  // namespace Saroq
