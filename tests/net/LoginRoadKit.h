#pragma once
// What every login-road test starts from: both sockets closed and not supervised, no battle link,
// no role, the demo account, the lobby flag clear, the login and match managers started, pings
// off, no device id or token, and the login callbacks of tests/fixtures/lua/login_callbacks.lua.
#include <fstream>
#include <sstream>
#include <string>

#include "battle/BattleManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/Tool.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/GameSocketManager.h"
#include "net/LobbyManager.h"
#include "net/LoginManager.h"
#include "net/MatchManager.h"
#include "net/NetSettings.h"
#include "platform/PlatformManager.h"
#include "sdk/SimulatedDevice.h"
#include "tests/net/NetTestUtil.h"

namespace nettest {

inline GameSocketManager* ResetLoginRoad(Scripts& scripts) {
    NetSettings::ResetToDefaults();
    GameSocketManager* gsm = GameSocketManager::Instance();
    gsm->CloseAllSocket();
    gsm->ResetReconnectData();
    gsm->bAutoReconnect = false;
    gsm->bSocketFail = false;
    gsm->serverIndex = -1;
    Saroq::BattleManager::bConnectBattleServer.store(false);
    Saroq::BattleManager::IsInGame.store(false);
    WaitFor([&] { return !gsm->GetSocket(0)->IsConnceted() && !gsm->GetSocket(1)->IsConnceted(); });
    GameSocketManager::bNeedCheckConnectGate.store(false);
    GameSocketManager::bNeedCheckConnectServer.store(false);
    CharacterManager::SetRoleID(0);
    CharacterManager::Instance()->SetUserName(std::string("demo"), std::string("demo"));
    LobbyManager::Instance()->SetLobbyState(false);
    LoginManager::Instance()->StartUp();
    MatchManager::Instance()->StartUp();
    CommonManager::Instance()->SetIsPingConnect(false);
    // A device that has no id and no login token yet, and an SDK variant that cached neither.
    PlatformManager::Instance()->m_baseSdk.reset();
    SimulatedDevice::instance().setAnswer("GetDeviceId", std::string());
    SimulatedDevice::instance().setAnswer("GetTokenInfo", std::string());
    std::ifstream in(std::string(GC_FIXTURES_DIR) + "/lua/login_callbacks.lua");
    std::stringstream ss;
    ss << in.rdbuf();
    scripts.env.DoString(ss.str(), "login_callbacks.lua");
    CSharpCallLuaUtil::Init(scripts.env);
    Tool::m_startTimeMills = Tool::GetMillisTime();
    return gsm;
}

}  // namespace nettest
