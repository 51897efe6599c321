#pragma once
// The lobby flag: set on the first enter-world answer of a login, cleared only by the scripts.
// While it is set an enter-world answer only ends a reconnection.
#include "core/SignleBase.h"
#include "lua/LuaObject.h"
#include "lua/LuaPatch.h"

class LobbyManager : public SignleBase<LobbyManager> {
public:
    void SetLobbyState(bool v) {
        PATCH_SLOT(kSetLobbyState, v);
        b_lobbyState = v;
    }
    bool GetLobbyState() {
        PATCH_SLOT_R(bool, kGetLobbyState);
        return b_lobbyState;
    }

    bool b_lobbyState = false;

    enum Op { kCtor, kSetLobbyState, kGetLobbyState };
    static inline LuaPatchTableOf s_patch{"Saroq.LobbyManager", ".ctor", "SetLobbyState", "GetLobbyState"};

private:
    friend class SignleBase<LobbyManager>;
    LobbyManager() {
        if (s_patch.IsPatched(kCtor)) [[unlikely]]
            s_patch.Call(kCtor, this);
    }
};
