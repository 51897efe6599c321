#pragma once
// The battle manager: decides which units exist on the client. The battle server reports every
// unit that enters or leaves the main role's sight with a snapshot; the handlers here create or
// refresh the unit, restore its statuses, tell the scripts, and remove it again. It also applies
// per-unit view values, deaths, virtual view points, bullet updates, map masks and the game over,
// and holds the battle state flags and link values that the connections read and write from
// several threads (the battle link is up, a battle map is loaded, the battle has ended, the
// granted server), the battle's start time and map, and the battle exit.
//
// Handlers run on the main thread inside the hub's dispatch; the hub closes their buffers.
#include <atomic>
#include <cstdint>
#include <string>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

class ByteStreamBuff;
class CSnapShotBufferData;
class ClientCharacter;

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

    // Registers every handler below on both sockets and starts the move handlers.
    void addObsever() override;

    // ---- sight and life ----
    void CallBack_PlayerEnterMySight(ByteStreamBuff* buffer);
    void CallBack_NpcEnterMySight(ByteStreamBuff* buffer);
    void CallBack_ExitMySight(ByteStreamBuff* buffer);
    void CallBack_DisplayPlayer(ByteStreamBuff* buffer);
    void CallBack_ViewLengthChange(ByteStreamBuff* buffer);
    void CallBack_ViewBlockChange(ByteStreamBuff* buffer);
    void CallBack_SawSomeoneDead(ByteStreamBuff* buffer);
    void CallBack_AddVirtualView(ByteStreamBuff* buffer);
    void CallBack_UpdateVirtualView(ByteStreamBuff* buffer);
    void CallBack_DelVirtualView(ByteStreamBuff* buffer);
    void CallBack_HeroInOrOutGrass(ByteStreamBuff* buffer);
    // Registered for no message: reads its entries and keeps nothing.
    void CallBack_MonsterMiniMapState(ByteStreamBuff* buffer);

    // ---- bullets, masks, game over ----
    void CallBack_BulletChangeInfo(ByteStreamBuff* buffer);
    void CallBack_BulletSyncPos(ByteStreamBuff* buffer);
    void CallBack_BulletSyncDir(ByteStreamBuff* buffer);
    void CallBack_NotifyBulletExplode(ByteStreamBuff* buffer);
    void CallBack_OnMsgBulletUpdateCollectTarID(ByteStreamBuff* buffer);
    void CallBack_SetMask(ByteStreamBuff* buffer);
    void CallBack_SetMaskEx(ByteStreamBuff* buffer);
    void CallBack_GameOver(ByteStreamBuff* buffer);

    // `time`: ms the battle has already run.
    void SetGameStartTime(uint32_t time);
    // Called after every server-time sync and by SetGameStartTime.
    void CheckGamePassTime();
    void SetMapID(int32_t mapid);
    int32_t GetMapID() const { return currentMapID; }
    bool IsMapNeedSlotMachine();
    // Equipment slots of a unit on the current map: 8 on the 7v7 maps, else 6.
    int32_t GetPlayerMaxEquipmentCount();
    // Leaves the battle: every unit, status record, map and culling state goes, the link and
    // battle flags clear, the object and record pools empty and the log capture is saved. The
    // battle connection stays as it is.
    void ExitBattle();

    // Bullet professions whose position sync sets a speed from the distance to cover.
    static bool IsDistanceSpeedBullet(uint32_t profession);

    enum Op {
        kCtor,
        kSetGameStartTime,
        kCheckGamePassTime,
        kSetMapID,
        kIsMapNeedSlotMachine,
        kGetPlayerMaxEquipmentCount,
        kExitBattle,
        kaddObsever,
        kCallBack_PlayerEnterMySight,
        kCallBack_NpcEnterMySight,
        kCallBack_ExitMySight,
        kCallBack_DisplayPlayer,
        kCallBack_ViewLengthChange,
        kCallBack_ViewBlockChange,
        kCallBack_SawSomeoneDead,
        kCallBack_AddVirtualView,
        kCallBack_UpdateVirtualView,
        kCallBack_DelVirtualView,
        kCallBack_HeroInOrOutGrass,
        kCallBack_MonsterMiniMapState,
        kCallBack_BulletChangeInfo,
        kCallBack_BulletSyncPos,
        kCallBack_BulletSyncDir,
        kCallBack_NotifyBulletExplode,
        kCallBack_OnMsgBulletUpdateCollectTarID,
        kCallBack_SetMask,
        kCallBack_SetMaskEx,
        kCallBack_GameOver,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.BattleManager",
                                          ".ctor",
                                          "SetGameStartTime",
                                          "CheckGamePassTime",
                                          "SetMapID",
                                          "IsMapNeedSlotMachine",
                                          "GetPlayerMaxEquipmentCount",
                                          "ExitBattle",
                                          "addObsever",
                                          "CallBack_PlayerEnterMySight",
                                          "CallBack_NpcEnterMySight",
                                          "CallBack_ExitMySight",
                                          "CallBack_DisplayPlayer",
                                          "CallBack_ViewLengthChange",
                                          "CallBack_ViewBlockChange",
                                          "CallBack_SawSomeoneDead",
                                          "CallBack_AddVirtualView",
                                          "CallBack_UpdateVirtualView",
                                          "CallBack_DelVirtualView",
                                          "CallBack_HeroInOrOutGrass",
                                          "CallBack_MonsterMiniMapState",
                                          "CallBack_BulletChangeInfo",
                                          "CallBack_BulletSyncPos",
                                          "CallBack_BulletSyncDir",
                                          "CallBack_NotifyBulletExplode",
                                          "CallBack_OnMsgBulletUpdateCollectTarID",
                                          "CallBack_SetMask",
                                          "CallBack_SetMaskEx",
                                          "CallBack_GameOver"};

private:
    friend class SignleBase<BattleManager>;
    BattleManager();

    // The statuses of a sight snapshot, restored on `unit`.
    static void RestoreStatuses(ClientCharacter& unit, const CSnapShotBufferData& buffers);
    // A bullet of the hook that left sight: a short-lived trace flies back to its master.
    static void FlyHookTrace(ClientCharacter& bullet, ClientCharacter& master);

    int32_t currentMapID = 0;
};

}  // namespace Saroq
