#pragma once
// The replay manager. While a recorded replay drives the game the battle socket counts as open
// in the hub, the frame hub skips the connection supervision and a time scale other than 1 may
// apply. So far the flag, the frame hub's calls (start hook, per-frame update) and the logged-in
// role's saved-replay list text; the recorder and player come with the battle control subsystem.
#include <atomic>
#include <string>

#include "core/Singleton.h"

namespace Saroq {

class GameVideoManager : public Singleton<GameVideoManager> {
public:
    static inline std::atomic<bool> bDrive{false};
    // Prefix of the preference holding a role's saved-replay names.
    static inline const std::string strCacheKey = "GAME_VIDEO_LIST_Key";

    void OnUpdate(float deltatime) override {}

    // The preference key of the logged-in role's list: the prefix and the decimal role id.
    std::string GetCacheKey() const;
    // Reads the logged-in role's list text (empty when none is stored).
    void ReadCacheData();

    // The saved-replay names, newest first, each followed by "|".
    std::string strCacheData;

private:
    friend class Singleton<GameVideoManager>;
    GameVideoManager() = default;
};

}  // namespace Saroq
