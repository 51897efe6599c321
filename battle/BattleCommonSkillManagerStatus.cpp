// Status notices: the records on the units' status managers and the skill changes the main
// role's statuses cause.
#include "battle/BattleCommonSkillManager.h"

#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigData.h"
#include "core/DataConfigManager.h"
#include "core/Logger.h"
#include "core/TimeManager.h"
#include "net/ByteStreamBuff.h"
#include "net/proto/SkillMsg.pb.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace Saroq {

void BattleCommonSkillManager::CallBack_NotifyStatus(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_NotifyStatus, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    if (buffer->protodata == nullptr) {  // a wrapper cut short or empty
        Logger::LogError("BattleCommonSkillManager: status notice of {0} carries no record, ignored",
                         buffer->GetID());
        return;
    }
    auto notice = std::dynamic_pointer_cast<SkillMsg::SStatusNotice>(buffer->protodata);
    // The notice is passed by value, so NotifyStatus can fill in the source id without changing
    // the buffer's record. A record of another class ends here without a log.
    if (notice != nullptr) NotifyStatus(*notice, buffer->GetID());
}

// Each restricting effect in the mask must be matched by the flags; one unmatched effect keeps the
// status. A mask of 0x1010 with flags 2 gives true, with flags 4 false.
bool BattleCommonSkillManager::NeedRemoveResistanceType(int32_t mask, uint32_t flags) {
    PATCH_SLOT_R(bool, kNeedRemoveResistanceType, mask, flags);
    const uint32_t m = static_cast<uint32_t>(mask);
    auto has = [m](uint32_t bit) { return (m & bit) != 0; };
    auto allows = [flags](uint32_t need) { return (flags & need) == need; };
    if (!has(1u << 12)) return false;
    // This is the union of the bits tested below. Without this line a mask holding none of them
    // would pass every test and come out as resisted.
    if (!has(0x20080096u)) return false;
    if (has(0x10) && !allows(eResistance_CannotAttack)) return false;
    if (has(0x4) && !allows(eResistance_CannotCast)) return false;
    if (has(0x2) && !allows(eResistance_CannotMove)) return false;
    if (has(0x20000000u) && !allows(eResistance_SpeedDown)) return false;
    // These two effects can be covered in either of two ways: by all of 2, 4 and 8 (flags 14) or
    // by 128 alone. Flags 12 are not enough.
    if (has(0x80 | 0x80000) &&
        !allows(eResistance_CannotAttack | eResistance_CannotCast | eResistance_CannotMove) &&
        !allows(eResistance_Taunt))
        return false;
    return true;
}

void BattleCommonSkillManager::NotifyStatus(SkillMsg::SStatusNotice notice, uint32_t targetId) {
    PATCH_SLOT(kNotifyStatus, &notice, targetId);
    if (notice.usrcplayerid() == 0) notice.set_usrcplayerid(targetId);
    ClientCharacter* target = ClientCharacterManager::Instance()->GetClientCharacter(targetId);
    if (target == nullptr) return;
    const StatusData* row = DataConfigManager::Instance()->GetConfigJsonData_dicStatusListData(
        static_cast<int>(notice.ustatus()), static_cast<int>(notice.ustatuslevel()));
    if (row == nullptr) return;
    const uint32_t state = notice.ustatetype();
    // Must come before the switch, whose default treats what is left as a cut. This and the other
    // early returns also come before the record is created, so they leave none without an owner.
    if (state > eStatus_Cut) return;
    PlayerStatusMgr* statuses = target->GetStatusMgr();
    if (statuses == nullptr) return;

    // The full duration: the row's product wraps as a 32-bit signed value, as the server counts it.
    const int32_t full = static_cast<int32_t>(static_cast<uint32_t>(row->dwStatusKeepTime) *
                                              static_cast<uint32_t>(row->nCounts));
    const uint64_t D = static_cast<uint64_t>(static_cast<int64_t>(full));
    const uint64_t now = static_cast<uint64_t>(TimeManager::Instance()->m_fAccTime);
    const uint32_t lastTime = notice.ulasttime();
    // now - (D - left), the difference as a signed 32-bit value: more time left than the full
    // duration starts in the future.
    const int32_t spent = static_cast<int32_t>(static_cast<uint32_t>(D) - lastTime);
    // With D 5000, 2000 left and now 100000, 3000 are spent and the start is 97000; with 6000 left
    // it is 101000.
    const uint64_t startFromLeft = now - static_cast<uint64_t>(static_cast<int64_t>(spent));

    // Each branch below hands this record to AddStatus or RemoveStatus, so it must be filled first
    // and not touched afterwards.
    SPlayerStatusDataOfClient* record = SPlayerStatusDataOfClient::CreatePlayerStatusData();
    record->nStatusID = static_cast<int32_t>(notice.ustatus());
    record->sLevel = static_cast<int16_t>(notice.ustatuslevel());
    record->uiSourcePlayerID = notice.usrcplayerid();
    record->uiTagetPlayerID = targetId;
    record->uServerTime = notice.uservertime();

    const SkillExchangeData* changes = nullptr;
    switch (state) {
        case eStatus_Start: {
            record->nDurationTime = D;
            record->uiSrcPlayerProfession = notice.usrcplayerprofession();
            record->dwStartTime = startFromLeft;
            record->uiOverlap = static_cast<uint8_t>(notice.uoverlap());
            record->uResistanceType = notice.uresistancetype();
            const int32_t statusID = record->nStatusID;
            const int16_t level = record->sLevel;
            const uint32_t source = record->uiSourcePlayerID;
            statuses->AddStatus(record);  // takes the record: it may be merged and destroyed
            if (notice.uresistancetype() != 0 && row->nIfStatusAdvantageous == 0) {
                int32_t mask = 0;
                // Types become bits: 4 and 12 give 0x1010. The % 32 keeps the shift in range, so
                // 33 lands on bit 1.
                for (int32_t t : row->strEffectType)
                    mask |= static_cast<int32_t>(1u << (static_cast<uint32_t>(t) % 32u));
                if (NeedRemoveResistanceType(mask, notice.uresistancetype())) {
                    // A fresh record names the status to remove: the added one may already be gone.
                    SPlayerStatusDataOfClient* gone = SPlayerStatusDataOfClient::CreatePlayerStatusData();
                    gone->nStatusID = statusID;
                    gone->sLevel = level;
                    gone->uiSourcePlayerID = source;
                    gone->uiTagetPlayerID = targetId;
                    gone->uServerTime = notice.uservertime();
                    statuses->RemoveStatus(gone);
                }
            }
            // Taken even when the resisted status has just been removed, so its start changes
            // still reach the scripts.
            changes = &row->strSkillChangeStart;
            break;
        }
        case eStatus_Update:
            // Rows with nNeedtoSave set get ten times the duration, 5000 becoming 50000, but the
            // start time below still counts from the plain D.
            record->nDurationTime = row->nNeedtoSave != 0 ? D * 10 : D;
            record->uiSrcPlayerProfession = notice.usrcplayerprofession();
            // More time left than the full duration starts the record now, not in the future as
            // for a start: D 5000 with 6000 left gives now instead of now + 1000.
            record->dwStartTime = D < lastTime ? now : startFromLeft;
            record->uiOverlap = static_cast<uint8_t>(notice.uoverlap());
            statuses->AddStatus(record);
            changes = &row->strSkillChangeStart;
            break;
        case eStatus_Finish:
            statuses->RemoveStatus(record);
            changes = &row->strSkillChangeEnd;
            break;
        default:  // eStatus_Cut
            statuses->RemoveStatus(record);
            changes = &row->strSkillChangeCut;
            break;
    }

    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    // Statuses of other units are already dealt with by now; only the main role's lead to skill
    // changes.
    if (role == nullptr || targetId != role->ID()) return;
    for (const BaseABInt& pair : changes->sPArrs) {
        if (pair.a == 0) continue;
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eOnStatusChangeSkillID, pair.a, pair.b,
                                            D, state, notice.ustatus());
    }
}

}  // namespace Saroq
