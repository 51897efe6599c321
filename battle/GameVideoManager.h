#pragma once
// The battle replay manager: records the battle server's frames as they arrive (through the
// recorder the battle receive thread feeds), saves a recording as a named file in the persistent
// folder, keeps the logged-in role's list of saved names in the stored preferences, and plays a
// saved file back by queueing its frames, at their recorded times, on the battle connection's
// hub queue just before the hub's dispatch, so the same handlers rebuild the battle. While a
// replay drives the game the hub counts the battle socket as open, the frame hub skips the
// connection supervision and a time scale other than 1 may apply.
//
// Replay names become file names: a name holding a path separator, "..", "|" or nothing is
// refused (logged) by every operation that would touch a file.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "battle/GVBattleDataInfo.h"
#include "battle/GameVideoRecorder.h"
#include "core/Singleton.h"

namespace Saroq {

class GameVideoManager : public Singleton<GameVideoManager> {
public:
    static inline std::atomic<bool> bDrive{false};
    // Prefix of the preference holding a role's saved-replay names.
    static inline const std::string strCacheKey = "GAME_VIDEO_LIST_Key";
    // Folder of the replay files under the persistent folder.
    static inline const std::string kFolder = "gamerecodevoide/";

    void Init() override;
    void Dispose() override;
    // The player's step: plays every message that is due (frame loop, before the hub's dispatch).
    void OnUpdate(float deltatime) override;

    // The recorder, as the battle receive thread reaches it.
    void RecodeGameStateMassage(const sSocketData& frame);
    bool CheckMsgIDIsValid(int32_t type);

    // Types never recorded (ids) and types replayed only near the play head (ids2); none: empty.
    void AddLuaRecodeMsgID(const std::optional<std::vector<int32_t>>& ids,
                           const std::optional<std::vector<int32_t>>& ids2);
    // Switching recording off also ends playback and drops the recording (as Clear).
    void SetAutoRecodeVideo(bool on);
    bool GetAutoRecodeVideo();
    void SetStartRecodeID(uint32_t type);
    void SetRecodeJumpTime(int32_t ms);
    void SetCacheRecodeMaxCount(int32_t count);

    // Ends the recording in progress under the name (file and list), or ends playback.
    void SaveGameStateData(const std::string& name);
    void StartWriteCacheFile(const std::string& name);
    // Ends playback and drops the recording, writing nothing.
    void Clear();
    // Loads a saved file and starts playback; callback 69 tells the scripts how it went.
    void LoadGameStateData(const std::string& name);
    bool IsDrive() { return bDrive.load(); }
    void SetProgress(float fraction);
    float GetProgress();

    std::string GetAssetFilePath(const std::string& name);
    // The preference key of the logged-in role's list: the prefix and the decimal role id.
    std::string GetCacheKey() const;
    // Reads the logged-in role's list text (empty when none is stored).
    void ReadCacheData();
    void WriteNewCacheData(const std::string& name);
    void WriteCacheData();
    void RemoveOneCacheData(const std::string& name);
    bool IsContainsGameSesion(const std::string& text);

    // Whether a name may become a replay file name.
    static bool IsSafeName(std::string_view name);

    // Fields the scripts read and write (the recorder's own behind properties in the binding).
    uint32_t startRecodeID() { return m_recorder->StartRecodeID(); }
    bool bMainMsg() { return m_recorder->MainMsg(); }
    bool bOpenAutoRecode() { return m_recorder->IsOpen(); }
    int32_t currentIndex = 0;
    int64_t totleTime = 0;
    int64_t passtime = 0;
    std::set<int32_t> jumpMsgIDs;  // main thread only: the player is its one reader
    int32_t jumpTime = 1000;
    std::string strCacheData;  // the saved-replay names, newest first, each followed by "|"
    int32_t nMaxCacheCount = 20;

    GameVideoRecorder& Recorder() { return *m_recorder; }
    // The replay being played, or null.
    const GVBattleDataInfo* Playing() const { return m_CurrentDataInfo.get(); }

private:
    friend class Singleton<GameVideoManager>;
    GameVideoManager();

    void EndPlayback();
    void OnLoaded(const std::string& name, const std::shared_ptr<const Bytes>& bytes);
    // Queues one message on the battle socket's hub queue; false when its body does not decode.
    bool PlayMessage(const GVGameStatusMsg& msg);

    std::shared_ptr<GameVideoRecorder> m_recorder;
    std::unique_ptr<GVBattleDataInfo> m_CurrentDataInfo;
};

}  // namespace Saroq
