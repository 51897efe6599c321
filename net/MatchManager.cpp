/*
 * Takes the battle link from the gate's grant to the loaded map. The grant handler stores address,
 * port and key in BattleManager and starts the connect; the connect result sends the key back; the
 * server's answer then either turns on automatic reconnect or reports a failure. The map change
 * places the main role before the scene loads. The key and the connected flag pass between the
 * main and the connect-completion thread, hence the load and store calls.
 */
#include "net/MatchManager.h"

#include "lua/LuaObject.h"

#include "battle/BattleManager.h"
#include "battle/GameSceneManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "effects/DynamicCullingSystem.h"
#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/LoginRoad.h"
#include "net/MessageCenter.h"
#include "net/MsgLoginRecords.h"
#include "net/NetHooks.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

using Id = eGameLUAInteractionType;

namespace {
// Connect-completion thread: the frame body lives on the stack; no pool, no Lua.
void SendLinkRequest() {
    // Uses only a manager that already exists, so this thread never creates one; without a manager
    // or socket 1 the request is silently dropped.
    GameSocketManager* sockets = GameSocketManager::ExistingInstance();
    SocketManager* s = sockets ? sockets->GetSocket(1) : nullptr;
    if (s == nullptr) return;
    uint32_t key = Saroq::BattleManager::uSecretKey.load();
    // Low byte first: key 0x11223344 goes out as 44 33 22 11.
    uint8_t body[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                       static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)};
    // The stored role id: a script's replacement of GetRoleID cannot run on this thread.
    s->SendMsgBase(MSG_C2G_REQ_CONNECT_BATTLE_SERVER, body, sizeof body, CharacterManager::StoredRoleID(),
                   s->LineId());
}

// Only 1 means connected; any other result is queued for OnBattleConnectFailed and leaves the
// connected flag alone.
void OnBattleConnectResult(int result) {
    if (result != 1) {
        // Told to the scripts on the main thread, at the hub's next pass.
        if (MessageCenter* hub = MessageCenter::ExistingInstance())
            hub->SendGameLogicEvent(eGameLogicEventType::GameServerConnectResult, result);
        return;
    }
    // Set on the bare connect, before the server has accepted the key. From here on a further
    // grant no longer replaces the address and key.
    Saroq::BattleManager::bConnectBattleServer.store(true);
    // Noted before the request goes out, so a refusal that comes back quickly is recorded at the
    // link stage.
    LoginRoad::Instance().Reach(LoginRoad::Stage::BattleLink);
    SendLinkRequest();
}

// The event's data can be ignored: OnBattleConnectResult queues this event only for failures.
void OnBattleConnectFailed(const std::any&) {
    GameSocketManager::ConnectGameServerFaile();
}
}  // namespace

MatchManager::MatchManager() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void MatchManager::addObsever() {
    PATCH_SLOT(kaddObsever);
    AddMsg(MSG_CHANGEMAP, Callback_NetMessage_Handle(this, &MatchManager::CallBack_ChangeGameMap), 0, 1);
    AddMsg(MSG_G2C_ALLOW_CONNECT_BATTLE_SERVER,
           Callback_NetMessage_Handle(this, &MatchManager::CallBack_AllowConnectBattleServer), 0, 1);
    AddMsg(MSG_G2C_ACK_CONNECT_BATTLE_SERVER,
           Callback_NetMessage_Handle(this, &MatchManager::CallBack_ConnectBattleServer), 0, 1);
    AddMsg(MSG_NOTIFY_BATTLE_WILL_CLOSE,
           Callback_NetMessage_Handle(this, &MatchManager::CallBack_WillCloseBattleServer), 0, 1);
    Bind();
    // addListener does not check for duplicates, so running this method twice would handle each
    // failed connect twice.
    MessageCenter::Instance()->addListener(eGameLogicEventType::GameServerConnectResult,
                                           Callback_GameLogic_Handle(&OnBattleConnectFailed));
    // The hook gets the plain function, not the method, so a call through it bypasses the patch
    // slot.
    NetHooks::ReqLinkBattleServer = &SendLinkRequest;
}

void MatchManager::ConnectServer() {
    PATCH_SLOT(kConnectServer);
    GameSocketManager::Instance()->ConnectSocket(eSocketType::eGameServer,
                                                 Saroq::BattleManager::szServerIPAddr,
                                                 Saroq::BattleManager::uServerPort, &OnBattleConnectResult);
}

void MatchManager::ReqLinkBattleServer() {
    PATCH_SLOT(kReqLinkBattleServer);
    SendLinkRequest();
}

void MatchManager::ReqSyncTime() {
    PATCH_SLOT(kReqSyncTime);
    GameSocketManager::Instance()->SendMsgDataForNet(ByteStreamBuff::CreateByteStreamBuff(MSG_C2S_REQ_TIME));
}

void MatchManager::CallBack_AllowConnectBattleServer(ByteStreamBuff* buffer) {
    PATCH_SLOT(kAllowConnectBattleServer, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgAllowConnectBattleServer msg;
    msg.ReadFromByteStreamBuff(*buffer);
    GameSocketManager* gsm = GameSocketManager::Instance();
    if (!Saroq::BattleManager::bConnectBattleServer.load()) {
        // All three values must be stored before ConnectServer: it reads address and port at once,
        // and SendLinkRequest loads the key when the connect completes.
        Saroq::BattleManager::szServerIPAddr = msg.ServerAddress().value_or("");
        Saroq::BattleManager::uServerPort = msg.uServerPort;
        Saroq::BattleManager::uSecretKey.store(msg.uSecretKey);
        LoginRoad::Instance().Reach(LoginRoad::Stage::BattleConnect);
        ConnectServer();
    } else if (gsm->bAutoReconnect) {
        GameSocketManager::RecoderSocketConnectFaile(1);
    }
}

void MatchManager::CallBack_ConnectBattleServer(ByteStreamBuff* buffer) {
    PATCH_SLOT(kConnectBattleServer, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    // One result byte: 0 accepts the link, any other value is a refusal and is kept as the road's
    // error code.
    uint8_t result = buffer->Read_Byte();
    GameSocketManager* gsm = GameSocketManager::Instance();
    if (result == 0) {
        LoginRoad::Instance().Reach(LoginRoad::Stage::MapChange);
        gsm->bAutoReconnect = true;
        // Runs after every accepted link, the first one included, not only after a recovery.
        gsm->ReconnectEndCallBack(true, 1);
    } else {
        LoginRoad::Instance().LinkRefused(result);
        GameSocketManager::RecoderSocketConnectFaile(1);
    }
}

void MatchManager::CallBack_ChangeGameMap(ByteStreamBuff* buffer) {
    PATCH_SLOT(kChangeGameMap, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgChangeMap msg;
    msg.ReadFromByteStreamBuff(*buffer);
    Saroq::DynamicCullingSystem::Instance()->EnterBattle();

    ClientCharacter* role = ClientCharacterManager::Instance()->GetMainRole();
    role->SetPlayerSide(msg.uSide);
    // The id comes from the message header, not the body: DispatchOne builds it from header bytes
    // 4 to 7, so 01 02 00 00 gives 513.
    role->SetID(buffer->GetID());
    role->GetMoveCtrl()->OnResetMove(role);
    role->SetPosition(msg.fX, msg.fY, true);
    role->InitMoveData();

    GameSceneManager::Instance()->LoadBattleScene(static_cast<int32_t>(msg.dwMapId));
    Saroq::BattleManager::IsInGame.store(true);
    LoginRoad::Instance().Reach(LoginRoad::Stage::Done);
    ClientCharacterManager::Instance()->InitMainRole();
    // The scripts are told last, when the role is placed, the scene load has been called and
    // IsInGame is set.
    CSharpCallLuaUtil::CallLuaFuncation(Id::eTurnBattleScene, msg.dwMapId);
}

// The body is not read, so a null buffer is acknowledged like any other.
void MatchManager::CallBack_WillCloseBattleServer(ByteStreamBuff* buffer) {
    PATCH_SLOT(kWillCloseBattleServer, buffer ? buffer->globalID : 0u);
    GameSocketManager* gsm = GameSocketManager::Instance();
    gsm->SendMsgDataToBattle(ByteStreamBuff::CreateByteStreamBuff(MSG_ACK_BATTLE_WILL_CLOSE));
    // Cleared before the close, so that this announced close does not happen with automatic
    // reconnect still on.
    gsm->bAutoReconnect = false;
    gsm->CloseSocket(eSocketType::eGameServer);
}
