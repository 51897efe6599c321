#pragma once
// Battle state flags that the connections read and write from several threads: the battle link
// is up, a battle map is loaded, the battle has ended.
#include <atomic>
#include <cstdint>
#include <string>

class BattleManager {
public:
    static inline std::atomic<bool> bConnectBattleServer{false};
    static inline std::atomic<bool> IsInGame{false};
    static inline std::atomic<bool> IsGameOver{false};
    // The battle server the gate granted. The run-time key is a secret: memory only, never logged;
    // the connect-completion thread reads it for the link request.
    static inline std::string szServerIPAddr;
    static inline int32_t uServerPort = 0;
    static inline std::atomic<uint32_t> uSecretKey{0};
};
