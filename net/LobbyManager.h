#pragma once
// The lobby flag: set on the first enter-world answer of a login, cleared only by the scripts.
// While it is set an enter-world answer only ends a reconnection.
#include "core/SignleBase.h"
#include "lua/LuaObject.h"
#include "lua/LuaPatch.h"

class LobbyManager : public SignleBase<LobbyManager> {
public:
    void SetLobbyState(bool v) {
        if (s_patch.IsPatched(kSetLobbyState)) [[unlikely]]
            return s_patch.Call(kSetLobbyState, this, v);
        b_lobbyState = v;
    }
    bool GetLobbyState() {
        if (s_patch.IsPatched(kGetLobbyState)) [[unlikely]]
            return s_patch.Invoke<bool>(kGetLobbyState, this);
        return b_lobbyState;
    }

    bool b_lobbyState = false;

    enum Op { kCtor, kSetLobbyState, kGetLobbyState };
    static inline LuaPatchTable s_patch{"Saroq.LobbyManager", {".ctor", "SetLobbyState", "GetLobbyState"}};

private:
    friend class SignleBase<LobbyManager>;
    LobbyManager() {
        if (s_patch.IsPatched(kCtor)) [[unlikely]]
            s_patch.Call(kCtor, this);
    }
};
