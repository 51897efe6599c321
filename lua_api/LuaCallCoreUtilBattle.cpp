// The battle map, the fog of war, the battle state, the clocks and the replay recorder and player:
// each operation forwards to one manager.
#include "battle/BattleManager.h"
#include "battle/FOWLogic.h"
#include "battle/GameSceneManager.h"
#include "battle/GameVideoManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "kits/fow/FogOfWarSystem.h"
#include "lua_api/LuaCallCoreUtil.h"

namespace Saroq {

namespace {

// The pointer is dereferenced straight away, so the recorder must exist before the calls that use
// it; IsRecodeDrive is the exception, as it reads a static flag.
GameVideoManager& Video() {
    return *GameVideoManager::Instance();
}

}  // namespace

void LuaCallCoreUtil::GSMLoadBattleMapFinish() {
    GameSceneManager::Instance()->OnLoadMapFinish();
}
bool LuaCallCoreUtil::IsInEdge_XY(float fPosX, float fPosY) {
    return GameSceneManager::Instance()->IsInEdge_XY(fPosX, fPosY);
}
// Takes grid cells, where IsInEdge_XY takes float positions. The 16-bit parameters hold 0 to
// 65535, so a negative cell cannot be expressed.
bool LuaCallCoreUtil::IsInEdge(uint16_t stGridX, uint16_t stGridY) {
    return GameSceneManager::Instance()->IsInEdge(stGridX, stGridY);
}
void LuaCallCoreUtil::SetLightDir(float x, float y, float z) {
    GameSceneManager::Instance()->SetLightDir(x, y, z);
}
void LuaCallCoreUtil::ShowFowRender(bool isShow) {
    Battle::FOWLogic::Instance()->ShowFowRender(isShow);
}
bool LuaCallCoreUtil::GetShowFowRender() {
    return Battle::FOWLogic::Instance()->GetShowFowRender();
}
void LuaCallCoreUtil::SetFowRenderAlpha(float alpha) {
    Battle::FOWLogic::Instance()->SetFowRenderAlpha(alpha);
}
void LuaCallCoreUtil::ResetFowSystem() {
    Battle::FOWLogic::Instance()->Reset();
}
void LuaCallCoreUtil::ExitFowSystem() {
    Battle::FOWLogic::Instance()->Exit();
}
// The texture and the blend factor come from FogOfWarSystem, while showing, alpha, reset and exit
// go to FOWLogic; a change to the fog has to keep both in view.
Texture2D* LuaCallCoreUtil::GetFowRawTexture() {
    return FogOfWarSystem::Instance()->FogTexture();
}
float LuaCallCoreUtil::GetFowBlendFactor() {
    return FogOfWarSystem::Instance()->BlendFactor();
}
void LuaCallCoreUtil::SetGameStartTime(uint32_t time) {
    BattleManager::Instance()->SetGameStartTime(time);
}
void LuaCallCoreUtil::ExitBattle() {
    // One call to the battle manager; the fog and the recorder have calls of their own in
    // ExitFowSystem and ClearRecode.
    BattleManager::Instance()->ExitBattle();
}

int64_t LuaCallCoreUtil::GetTime() {
    // Returns a stored value as it stands; no clock is read here, so calling it again does not by
    // itself give a later time.
    return Tool::m_startTimeMills;
}
uint32_t LuaCallCoreUtil::GetGameFrameTime() {
    return TimeManager::Instance()->m_uAccTime;
}
int64_t LuaCallCoreUtil::GetServerTimeMillis() {
    return TimeManager::Instance()->GetServerTimeMillis();
}
// A 32-bit count of milliseconds covers 4,294,967,296 values, about 49.7 days. Spans are best
// taken by unsigned subtraction, which stays right across one wrap; for longer spans use the
// 64-bit form.
uint32_t LuaCallCoreUtil::GetServerTimeMillisU32() {
    return TimeManager::Instance()->GetServerTimeMillisU32();
}
int32_t LuaCallCoreUtil::GetTime1970() {
    // A static call, so unlike its neighbours it needs no TimeManager instance.
    return TimeManager::GetTime1970();
}

bool LuaCallCoreUtil::IsRecodeDrive() {
    // The flag is read with an atomic load, so a thread other than the one that sets it may ask.
    return GameVideoManager::bDrive.load();
}
void LuaCallCoreUtil::SetRecodeProgress(float value) {
    Video().SetProgress(value);
}
float LuaCallCoreUtil::GetRecodeProgress() {
    return Video().GetProgress();
}
int64_t LuaCallCoreUtil::GetRecodeTotleTime() {
    return Video().totleTime;
}
void LuaCallCoreUtil::SaveRecodeVideoData(const std::string& name) {
    Video().SaveGameStateData(name);
}
void LuaCallCoreUtil::LoadRecodeVideoData(const std::string& name) {
    Video().LoadGameStateData(name);
}
void LuaCallCoreUtil::AddLuaRecodeMsgID(const std::optional<std::vector<int32_t>>& ids,
                                        const std::optional<std::vector<int32_t>>& ids2) {
    // Both lists go on as optionals, so a missing list stays distinct from an empty one.
    Video().AddLuaRecodeMsgID(ids, ids2);
}
bool LuaCallCoreUtil::IsContainsGameSesion(const std::string& sesionId) {
    return Video().IsContainsGameSesion(sesionId);
}
void LuaCallCoreUtil::SetRecodeJumpTime(int32_t value) {
    Video().SetRecodeJumpTime(value);
}
void LuaCallCoreUtil::SetCacheRecodeMaxCount(int32_t value) {
    Video().SetCacheRecodeMaxCount(value);
}
void LuaCallCoreUtil::ClearRecode() {
    Video().Clear();
}
void LuaCallCoreUtil::SetAutoRecodeVideo(bool value) {
    Video().SetAutoRecodeVideo(value);
}
bool LuaCallCoreUtil::GetAutoRecodeVideo() {
    return Video().bOpenAutoRecode();
}
void LuaCallCoreUtil::SetStartRecodeID(uint32_t value) {
    Video().SetStartRecodeID(value);
}

}  // namespace Saroq
