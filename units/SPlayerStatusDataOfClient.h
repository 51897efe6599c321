#pragma once
// One status (buff or debuff) on one unit: a pooled record registered class-wide under its own
// record id, so the scripts can reach it by id. The handlers fill it and hand it to the holder's
// PlayerStatusMgr.
#include <cstdint>
#include <map>
#include <string>

#include "core/IDHelper.h"
#include "core/PooledClassObject.h"

class CSnapShotSingleBuf;
class PlayerStatusMgr;

class SPlayerStatusDataOfClient : public PooledClassObject {
public:
    uint32_t ID = 0;  // record id, from 1; 0 while not registered
    int32_t nStatusID = -1;
    int16_t sLevel = -1;
    int32_t nClientEffect = 0;   // client-effect bit set of the status row
    uint64_t dwStartTime = 0;    // game clock (ms) of the start, possibly in the past
    uint64_t nDurationTime = 0;  // ms; 0: until removed
    uint32_t uiSourcePlayerID = 0;
    uint32_t uiSrcPlayerProfession = 0;
    std::string szSourcePlayerName;
    uint32_t uiTagetPlayerID = 0;
    uint8_t uiOverlap = 0;  // stack count
    uint32_t uResistanceType = 0;
    uint32_t uServerTime = 0;
    int32_t pBindSoundEvent = -1;  // sound handle the scripts gave back
    uint32_t _effect = 0;          // status effect id; 0 none
    bool isExist = false;          // present on its holder
    uint32_t removeEffect = 0;     // the scripts' own

    // Takes a record, gives it the next free id and registers it.
    static SPlayerStatusDataOfClient* CreatePlayerStatusData();
    // The registered record, or null.
    static SPlayerStatusDataOfClient* GetPlayerStatusData(uint32_t id);
    // Destroys the record registered under `id` (nothing when none).
    static void DestoryPlayerStatusData(uint32_t id);
    static void DestoryPlayerStatusData(SPlayerStatusDataOfClient* data);
    // Restarts the id source and destroys every registered record.
    static void ClearAllData();
    static size_t RegisteredCount() { return m_dicCacheData.size(); }

    // The status of one sight-snapshot entry on unit `unitID`, registered; null (nothing taken)
    // when the status table has no row for the entry's status id and level.
    static SPlayerStatusDataOfClient* CreateFromSnapshot(uint32_t nStatusID, const CSnapShotSingleBuf& entry,
                                                         uint32_t unitID);

    // Ends the status effect, unregisters the record, frees its id and returns it to its pool. A
    // record still kept by a status manager leaves that manager's list first, so no manager ever
    // holds a record that is back in its pool.
    void Destory();

    void OnInit() override { Reset(); }
    void OnRelease() override { Reset(); }

    static inline std::map<uint32_t, SPlayerStatusDataOfClient*> m_dicCacheData;
    static inline IDHelper m_idHelp;

private:
    friend class PlayerStatusMgr;
    void Reset();

    PlayerStatusMgr* m_holder = nullptr;  // the manager whose list keeps the record, if any
};
