#pragma once
// The battle manager: the battle state flags and link values that the connections read and write
// from several threads (the battle link is up, a battle map is loaded, the battle has ended, the
// granted server), the battle's start time and map, and the battle exit. The sight, bullet, mask
// and game-over handlers come with the unit registry they act on.
#include <atomic>
#include <cstdint>
#include <string>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

namespace Saroq {

class BattleManager : public SignleBase<BattleManager> {
public:
    static constexpr int32_t MAP_ID_ATH_MATCH7v7 = 323;
    static constexpr int32_t MAP_ID_ATH_MATCH7v7_AI = 324;

    static inline std::atomic<bool> bConnectBattleServer{false};
    static inline std::atomic<bool> IsInGame{false};
    static inline std::atomic<bool> IsGameOver{false};
    // The battle server the gate granted. The run-time key is a secret: memory only, never logged;
    // the connect-completion thread reads it for the link request.
    static inline std::string szServerIPAddr;
    static inline int32_t uServerPort = 0;
    static inline std::atomic<uint32_t> uSecretKey{0};

    // Server time (ms, low 32 bits) at which the battle started.
    uint32_t uBattleStartTime = 0;

    // `time`: ms the battle has already run.
    void SetGameStartTime(uint32_t time);
    // Called after every server-time sync and by SetGameStartTime.
    void CheckGamePassTime();
    void SetMapID(int32_t mapid);
    int32_t GetMapID() const { return currentMapID; }
    bool IsMapNeedSlotMachine();
    // Equipment slots of a unit on the current map: 8 on the 7v7 maps, else 6.
    int32_t GetPlayerMaxEquipmentCount();
    // Leaves the battle: the link and battle flags clear, the object and record pools empty and
    // the log capture is saved. The battle connection stays as it is.
    void ExitBattle();

    enum Op {
        kCtor,
        kSetGameStartTime,
        kCheckGamePassTime,
        kSetMapID,
        kIsMapNeedSlotMachine,
        kGetPlayerMaxEquipmentCount,
        kExitBattle,
    };
    static inline LuaPatchTable s_patch{"Saroq.BattleManager",
                                        {".ctor", "SetGameStartTime", "CheckGamePassTime", "SetMapID",
                                         "IsMapNeedSlotMachine", "GetPlayerMaxEquipmentCount", "ExitBattle"}};

private:
    friend class SignleBase<BattleManager>;
    BattleManager();

    int32_t currentMapID = 0;
};

}  // namespace Saroq
