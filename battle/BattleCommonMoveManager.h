#pragma once
// The battle server's movement messages and the main role's move requests. So far the client
// pre-move state request; the move handlers come with the units and path followers they drive.
#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

namespace Saroq {

class BattleCommonMoveManager : public SignleBase<BattleCommonMoveManager> {
public:
    // Switches the client pre-move mode: when the account's go-switch flag differs from
    // `enabled`, stores it and tells the battle server (MSG_C2S_CHANGE_CLIENTPREMOVE, 1 on, 0 off).
    void SendChangePreMoveStateReq(bool enabled);

    // Readable and writable by the scripts; no operation here uses it.
    bool m_bGoSwitch = false;

    enum Op { kCtor, kSendChangePreMoveStateReq };
    static inline LuaPatchTable s_patch{"Saroq.BattleCommonMoveManager",
                                        {".ctor", "SendChangePreMoveStateReq"}};

private:
    friend class SignleBase<BattleCommonMoveManager>;
    BattleCommonMoveManager();
};

}  // namespace Saroq
