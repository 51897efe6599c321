// The battle manager's operations that stand without battle units: equipment slots per map, the
// pass-time check and the battle exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "battle/BattleManager.h"
#include "core/ClassObjPool.h"
#include "core/LoggerHelper.h"
#include "core/PooledClassObject.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Preferences.h"
#include "lua/LuaEnv.h"
#include "net/CharacterManager.h"
#include "net/LoginBindings.h"
#include "resources/Config.h"
#include "units/ClientCharacterManager.h"

namespace fs = std::filesystem;

namespace {

// Runs the battle manager's map, timing and exit operations, directly and from Lua. The managers
// are singletons and the battle flags are static, so what one test sets is still there for the
// next; tests therefore put the map and role ids back to 0 and prepare the state they depend on.
// The slot cases take 323 and 324, which give 8 slots and need the slot machine, with their
// neighbours 322 and 325 and the unset id 0, which give 6 and do not.
TEST(BattleOps, EquipmentSlotsDependOnTheMap) {
    struct Case {
        int32_t map;
        int32_t slots;
    } cases[] = {{323, 8}, {324, 8}, {322, 6}, {325, 6}, {0, 6}};
    Saroq::BattleManager* b = Saroq::BattleManager::Instance();
    for (const Case& c : cases) {
        b->SetMapID(c.map);
        EXPECT_EQ(b->GetPlayerMaxEquipmentCount(), c.slots) << c.map;
        EXPECT_EQ(b->IsMapNeedSlotMachine(), c.slots == 8) << c.map;
    }
    b->SetMapID(0);
}

// Only a battle that has run for more than 4,999 ms of server time reaches the unit registry.
TEST(BattleOps, PassTimeCheckReachesTheUnitsAfterFiveSeconds) {
    // The server clock runs a day ahead of the frame stamp.
    TimeManager::Instance()->SetServerTimeMillis(static_cast<uint64_t>(Tool::m_startTimeMills) + 86'400'000u);
    // Two cases stay below the limit and one lies well above it, so the outcome does not hang on a
    // few milliseconds.
    struct Case {
        uint32_t ranMs;
        bool reached;
    } cases[] = {{0, false}, {3000, false}, {7000, true}};
    for (const Case& c : cases) {
        // Whether the registry singleton exists is the sign that the check reached it, so an
        // instance left by an earlier case or test must go first.
        if (ClientCharacterManager::HasInstance()) ClientCharacterManager::Instance()->Destory();
        // The argument is the time the battle has already run, not a clock reading: 7000 stores a
        // start 7,000 ms before the current server time.
        Saroq::BattleManager::Instance()->SetGameStartTime(c.ranMs);
        EXPECT_EQ(Saroq::BattleManager::Instance()->uBattleStartTime,
                  TimeManager::Instance()->GetServerTimeMillisU32() - c.ranMs)
            << c.ranMs;
        EXPECT_EQ(ClientCharacterManager::HasInstance(), c.reached) << c.ranMs;
    }
}

// A minimal pooled type with empty hooks, there only to give the exit test a pool to empty.
struct Pooled : PooledClassObject {
    void OnInit() override {}
    void OnRelease() override {}
};

TEST(BattleOps, ExitClearsTheBattleFlagsEmptiesThePoolsAndSavesTheLog) {
    Engine::reset();
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("battleexit_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "streaming");
    fs::create_directories(root / "persistent");
    Saroq::Config::SetDeviceRoots((root / "streaming").string(), (root / "persistent").string());
    LoggerHelper* log = LoggerHelper::GetInstance();
    // Writing is switched on before the error is logged, so that the exit has text to save.
    log->OpenWriteLog(true);
    EngineLog::error("before the exit");

    Saroq::BattleManager::bConnectBattleServer.store(true);
    Saroq::BattleManager::IsInGame.store(true);
    Saroq::BattleManager::IsGameOver.store(true);
    ClassObjPool<Pooled>::Get()->Release();
    // Without a listed pool beforehand, the empty list after the exit would prove nothing.
    ASSERT_FALSE(ClassObjPoolBase::instanceList.empty());

    Saroq::BattleManager::Instance()->ExitBattle();
    EXPECT_FALSE(Saroq::BattleManager::bConnectBattleServer.load());
    EXPECT_FALSE(Saroq::BattleManager::IsInGame.load());
    EXPECT_FALSE(Saroq::BattleManager::IsGameOver.load());
    EXPECT_TRUE(ClassObjPoolBase::instanceList.empty());
    // An empty name would make the path below point at the log folder itself, which could exist
    // without any file saved.
    ASSERT_FALSE(log->lastFilePath.empty());
    EXPECT_TRUE(fs::exists(root / "persistent" / "log" / log->lastFilePath));
    // The buffered text is cleared by the exit once it has been saved.
    EXPECT_EQ(log->builder, "");

    Saroq::BattleManager::Instance()->ExitBattle();  // a second exit finds nothing to clear
    EXPECT_TRUE(ClassObjPoolBase::instanceList.empty());

    log->Destory();
    EngineLog::resetOutput();
    fs::remove_all(root);
}

TEST(BattleOps, ScriptsReachTheBattleOperations) {
    LuaEnv env;
    LoginBindings::Bind(env);
    // The role id becomes the end of the cache key, so 31 has to be set before the script reads
    // the cache stored under GAME_VIDEO_LIST_Key31.
    CharacterManager::SetRoleID(31);
    Preferences::setString("GAME_VIDEO_LIST_Key31", "a|");
    // Starts as true so that the script's call with false makes a change that can be seen.
    CharacterManager::Instance()->SetGoSwitch(true);
    // The variables b and v are local to this chunk; slots, key and list are globals so that the
    // later chunks can return them.
    env.DoString(R"(
        local b = Saroq.BattleManager.Instance()
        b:SetMapID(323)
        slots = b:GetPlayerMaxEquipmentCount()
        local v = Saroq.GameVideoManager.Instance()
        v:ReadCacheData()
        key, list = v:GetCacheKey(), v.strCacheData
        Saroq.BattleCommonMoveManager.Instance():SendChangePreMoveStateReq(false)
    )");
    EXPECT_EQ(env.DoStringResult<int64_t>("return slots"), 8);
    EXPECT_EQ(env.DoStringResult<std::string>("return key"), "GAME_VIDEO_LIST_Key31");
    EXPECT_EQ(env.DoStringResult<std::string>("return list"), "a|");
    EXPECT_FALSE(CharacterManager::Instance()->GetGoSwitch());
    Saroq::BattleManager::Instance()->SetMapID(0);
    Preferences::deleteKey("GAME_VIDEO_LIST_Key31");
    CharacterManager::SetRoleID(0);
}

}  // namespace
