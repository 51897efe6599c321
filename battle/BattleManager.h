#pragma once
// Battle state flags that the connections read and write from several threads: the battle link
// is up, a battle map is loaded, the battle has ended.
#include <atomic>

class BattleManager {
public:
    static inline std::atomic<bool> bConnectBattleServer{false};
    static inline std::atomic<bool> IsInGame{false};
    static inline std::atomic<bool> IsGameOver{false};
};
