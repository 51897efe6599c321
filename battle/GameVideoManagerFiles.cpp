// The replay manager's files: saving a recording under a name, loading one for playback, and
// the logged-in role's list of saved names.
#include <filesystem>
#include <system_error>

#include "battle/GameVideoManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/SaroqTools.h"
#include "engine/EngineLog.h"
#include "engine/Preferences.h"
#include "net/CharacterManager.h"
#include "resources/Config.h"
#include "resources/LoadManager.h"

namespace Saroq {

namespace {
constexpr uint64_t kLoadKey = 0x7265706C6179;  // one completion per replay path

void DeleteFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
}  // namespace

void GameVideoManager::SaveGameStateData(const std::string& name) {
    if (!m_recorder->IsOpen()) return;
    m_recorder->SetMainMsg(false);
    if (bDrive.load()) {
        EndPlayback();
        return;
    }
    StartWriteCacheFile(name);
}

void GameVideoManager::StartWriteCacheFile(const std::string& name) {
    if (!IsSafeName(name)) {
        // Kept: the scripts may still save it under a name that is a file name.
        EngineLog::warning("GameVideoManager: refused the replay name \"" + name + "\"");
        return;
    }
    // Taken out under the recorder's lock, written without it: frames that arrive meanwhile
    // start the next recording.
    if (std::unique_ptr<GVBattleDataInfo> recording = m_recorder->Take()) {
        if (std::optional<Bytes> bytes = recording->ToFileBytes()) {
            try {
                SaroqTools::CreateFile(*bytes, GetAssetFilePath(name));
            } catch (const std::exception& e) {
                EngineLog::warning("GameVideoManager: could not write the replay \"" + name +
                                   "\": " + e.what());
            }
        }
    }
    // Listed even when nothing was written: a later load finds no file and drops the name.
    WriteNewCacheData(name);
    EndPlayback();
}

void GameVideoManager::LoadGameStateData(const std::string& name) {
    if (!IsSafeName(name)) {
        EngineLog::warning("GameVideoManager: refused the replay name \"" + name + "\"");
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eStartDriveGameVideo, false);
        return;
    }
    GameVideoManager* self = this;
    LoadManager::Instance()->LoadAssets(GetAssetFilePath(name),
                                        LoadCallBack(this, kLoadKey,
                                                     [self, name](const std::string&, const LoadObject& r) {
                                                         if (!HasInstance() || Instance() != self) return;
                                                         self->OnLoaded(name, r ? r->bytes : SharedBytes());
                                                     }),
                                        10, false, false, 0);
}

void GameVideoManager::OnLoaded(const std::string& name, const std::shared_ptr<const Bytes>& bytes) {
    std::string error = "no file";
    std::optional<GVBattleDataInfo> info;
    if (bytes) info = GVBattleDataInfo::FromFileBytes(*bytes, error);
    if (!info) {
        EngineLog::warning("GameVideoManager: the replay \"" + name + "\" cannot be played: " + error);
        RemoveOneCacheData(name);
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eStartDriveGameVideo, false);
        return;
    }
    m_recorder->Drop();  // a load replaces any recording in progress
    m_recorder->SetPlaying(true);
    m_CurrentDataInfo = std::make_unique<GVBattleDataInfo>(std::move(*info));
    bDrive.store(true);
    passtime = 0;
    currentIndex = 0;
    totleTime = 1;
    if (!m_CurrentDataInfo->msgs.empty()) totleTime = m_CurrentDataInfo->msgs.back().time;
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eStartDriveGameVideo, true,
                                        m_CurrentDataInfo->roleid);
}

std::string GameVideoManager::GetAssetFilePath(const std::string& name) {
    return Config::GetPersistentDataPath() + kFolder + name + ".bin";
}

std::string GameVideoManager::GetCacheKey() const {
    return strCacheKey + std::to_string(CharacterManager::GetRoleID());
}

void GameVideoManager::ReadCacheData() {
    strCacheData = Preferences::getString(GetCacheKey(), "");
}

void GameVideoManager::WriteNewCacheData(const std::string& name) {
    const std::string text = name + "|" + strCacheData;
    std::string kept;
    std::set<std::string> listed;
    int32_t count = 0;
    size_t from = 0;
    while (from <= text.size()) {
        size_t bar = text.find('|', from);
        if (bar == std::string::npos) bar = text.size();
        const std::string entry = text.substr(from, bar - from);
        from = bar + 1;
        if (entry.empty()) continue;
        // A name saved again is listed once, newest place: the older entry's file is the new one.
        if (!listed.insert(entry).second) continue;
        ++count;
        if (count < nMaxCacheCount) {
            kept += entry + "|";
        } else if (IsSafeName(entry)) {
            DeleteFile(GetAssetFilePath(entry));
        }
    }
    strCacheData = kept;
    WriteCacheData();
}

void GameVideoManager::WriteCacheData() {
    Preferences::setString(GetCacheKey(), strCacheData);
}

void GameVideoManager::RemoveOneCacheData(const std::string& name) {
    if (name.empty()) return;  // every text holds the empty text: nothing to remove
    for (size_t at = strCacheData.find(name); at != std::string::npos; at = strCacheData.find(name, at))
        strCacheData.erase(at, name.size());
    if (IsSafeName(name)) DeleteFile(GetAssetFilePath(name));
}

bool GameVideoManager::IsContainsGameSesion(const std::string& text) {
    return !strCacheData.empty() && strCacheData.find(text) != std::string::npos;
}

bool GameVideoManager::IsSafeName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '|' || c == '\0' || c == ':') return false;
    return true;
}

}  // namespace Saroq
