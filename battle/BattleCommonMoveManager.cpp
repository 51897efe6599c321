#include "battle/BattleCommonMoveManager.h"

#include "lua/LuaObject.h"

#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"

namespace Saroq {

BattleCommonMoveManager::BattleCommonMoveManager() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void BattleCommonMoveManager::SendChangePreMoveStateReq(bool enabled) {
    if (s_patch.IsPatched(kSendChangePreMoveStateReq)) [[unlikely]]
        return s_patch.Call(kSendChangePreMoveStateReq, this, enabled);
    CharacterManager* cm = CharacterManager::Instance();
    if (cm->GetGoSwitch() == enabled) return;
    cm->SetGoSwitch(enabled);
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_C2S_CHANGE_CLIENTPREMOVE);
    b->Write_uShort(enabled ? 1 : 0);
    GameSocketManager::Instance()->SendMsgDataToBattle(b);
}

}  // namespace Saroq
