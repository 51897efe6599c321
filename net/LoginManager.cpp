/*
 * Carries a login from the gate connect to the enter-world acknowledgement. As replies come in,
 * the handlers move LoginRoad on and either send the next request or call the scripts: a secret
 * key is answered with a login record, a role list with an enter-world request or a call for role
 * creation, and an accepted creation with enter world again. addObsever has to run first, since it
 * registers those handlers. The game GUID stored by ConnectGateServer selects the role later, and
 * the account id read from the role list goes into role creation.
 */
#include "net/LoginManager.h"

#include "lua/LuaObject.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "battle/BattleCommonMoveManager.h"
#include "battle/BattleManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/Logger.h"
#include "core/TextEncoding.h"
#include "core/Tool.h"
#include "engine/EngineLog.h"
#include "engine/Random.h"
#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/CommonRoleManager.h"
#include "net/GameSocketManager.h"
#include "net/LobbyManager.h"
#include "net/LoginRoad.h"
#include "net/MessageCenter.h"
#include "net/MsgLoginRecords.h"
#include "net/RecordWire.h"
#include "net/WriteSteamBuff.h"
#include "net/proto/LoginMessage.pb.h"
#include "platform/PlatformManager.h"

using Id = eGameLUAInteractionType;

namespace {
// Four bytes of record length and two of record type, read in that order by CallBack_LoginDataWarp
// and written the same way by SendLoginEnvelope.
constexpr int kEnvelopeHeader = 6;

// CP936 extends GB2312, so GB2312 text gets the same bytes. Lengths change with the conversion:
// two Chinese characters take six bytes in UTF-8 but four here, which matters for the fixed name
// field.
std::string Gb2312Bytes(const std::string& utf8) {
    return TextEncoding::ConvertSubstitute(utf8, "UTF-8", "CP936", "?");
}
}  // namespace

LoginManager::LoginManager() {
    // The default member initialisers have already run at this point, so a script replacement sees
    // zeroed numbers and empty strings.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

std::string LoginManager::SaltedDigest(const std::string& password, uint32_t key) {
    // The key is appended as decimal text, not as four raw bytes: with key 305 the second MD5 runs
    // over 32 hex digits plus "305", 35 bytes. Those are all ASCII, so the second conversion
    // leaves them unchanged.
    std::string salted = Tool::MD5Hex(Gb2312Bytes(password)) + std::to_string(key);
    return Tool::MD5Hex(Gb2312Bytes(salted));
}

void LoginManager::ConnectGateServer(const std::string& ip, int32_t port, int32_t gameGUID) {
    PATCH_SLOT(kConnectGateServer, ip, port, gameGUID);
    // Both the battle flag and the old sockets are cleared before the new target is stored, so
    // nothing of an earlier session counts as connected.
    Saroq::BattleManager::bConnectBattleServer.store(false);
    GameSocketManager* gsm = GameSocketManager::Instance();
    gsm->CloseAllSocket();
    m_ip = ip;
    m_port = port;
    m_gameGUID = static_cast<uint32_t>(gameGUID);
    // Begin has to come before ConnectSocket: the result may arrive on another thread, and
    // LoginRoad ignores steps reported before a road is started. It comes after CloseAllSocket, so
    // a stop recorded while the old sockets close is wiped with the old state.
    LoginRoad::Instance().Begin();
    gsm->ConnectSocket(eSocketType::eGateServer, ip, port, &LoginManager::_onConnectResultFunction);
}

void LoginManager::NeedCreateRoleInfo(const std::string& name) {
    PATCH_SLOT(kNeedCreateRoleInfo, name);
    MsgCreateChar msg;
    msg.uAccountId = m_accountid;
    std::string gb = Gb2312Bytes(name);
    // The name field is 15 bytes whatever the name's length. A 3-byte name is followed by 12
    // zeros; a 20-byte one keeps its first 15 bytes, counted after the conversion.
    Bytes field(15, 0);
    std::copy_n(gb.begin(), std::min<size_t>(gb.size(), 15), field.begin());
    msg.create._name = std::move(field);
    // Only the low 16 bits of the game GUID fit the record: 65541 is sent as 5.
    msg.create.m_uiWorldGUID = static_cast<uint16_t>(GetGameGUID() & 0xFFFFu);
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_CREATECHAR);
    msg.WriteToByteStreamBuff(*b);
    LoginRoad::Instance().Reach(LoginRoad::Stage::RoleCreation);
    GameSocketManager::Instance()->SendMsgDataForNet(b);
    // An ordinary request: told as a log line, not as an engine error (which would become a
    // crash report).
    EngineLog::log("请求创建角色");
}

// Two numbers around a fixed middle, for instance 12 and 4071 give "12n_p4071". With at most four
// digits on each side the name has no more than 11 bytes, so NeedCreateRoleInfo sends it uncut.
std::string LoginManager::GetRandomRoleName() {
    PATCH_SLOT_R(std::string, kGetRandomRoleName);
    int a = Random::range(0, 5000);
    int b = Random::range(0, 5000);
    return std::to_string(a) + "n_p" + std::to_string(b);
}

std::string LoginManager::GetIP() {
    PATCH_SLOT_R(std::string, kGetIP);
    return m_ip;
}
uint32_t LoginManager::GetUserSource() {
    PATCH_SLOT_R(uint32_t, kGetUserSource);
    return m_uUserSource;
}
uint32_t LoginManager::GetAccountID() {
    PATCH_SLOT_R(uint32_t, kGetAccountID);
    return m_accountid;
}
uint32_t LoginManager::GetGameGUID() {
    PATCH_SLOT_R(uint32_t, kGetGameGUID);
    return m_gameGUID;
}
uint64_t LoginManager::GetMacAddress() {
    PATCH_SLOT_R(uint64_t, kGetMacAddress);
    return 0;
}

// Walks the link-layer entries of the interface list and returns the hardware address of the
// fastest one as upper-case hex without separators. The result is empty when the list cannot be
// read or no entry qualifies.
std::string LoginManager::GetMacAddressInfo() {
    PATCH_SLOT_R(std::string, kGetMacAddressInfo);
    std::string best;
    long bestSpeed = -1;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return best;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        std::string text;
        for (int i = 0; i < ll->sll_halen; ++i) {
            // Two hex digits and the terminating zero.
            char h[3];
            std::snprintf(h, sizeof h, "%02X", ll->sll_addr[i]);
            text += h;
        }
        // Twelve digits are six bytes; interfaces with a shorter hardware address, or none, are
        // passed over.
        if (text.size() < 12) continue;
        long speed = 0;
        std::ifstream in(std::string("/sys/class/net/") + a->ifa_name + "/speed");
        // A speed that cannot be read counts as 0, which still beats the initial -1, so such an
        // interface is taken if nothing faster turns up. A reported speed of -1 does not beat it
        // and is never chosen. On equal speeds the earlier entry stays, because the comparison is
        // strict.
        if (!(in >> speed)) speed = 0;
        if (speed > bestSpeed) {
            bestSpeed = speed;
            best = text;
        }
    }
    freeifaddrs(list);
    return best;
}

// Must run on the main thread before the first connect: ServerConnectResult only uses a hub that
// already exists, and a result is heard only once its listener is registered here.
void LoginManager::addObsever() {
    PATCH_SLOT(kaddObsever);
    SignleBase::addObsever();
    MessageCenter* hub = MessageCenter::Instance();
    hub->addListener(eGameLogicEventType::LobbyServerConnectResult,
                     Callback_GameLogic_Handle(this, &LoginManager::CallBack_LobbyServerConnectResult));
    hub->addListener(eGameLogicEventType::SocketConnectResultMsg,
                     Callback_GameLogic_Handle(this, &LoginManager::CallBack_onConnectResultFunction));
    AddMsg(MSG_LOGINDATAWRAPPER, Callback_NetMessage_Handle(this, &LoginManager::CallBack_LoginDataWarp), 0,
           0);
    AddMsg(MSG_LOGIN_REQ, Callback_NetMessage_Handle(this, &LoginManager::CallBack_LoginReq), 0, 0);
    AddMsg(MSG_S2C_RESPONSEGETALLROLES,
           Callback_NetMessage_Handle(this, &LoginManager::CallBack_ResponseGetAllRoles), 0, 0);
    AddMsg(MSG_ACKENTERWORLD, Callback_NetMessage_Handle(this, &LoginManager::CallBack_EnterWorldLobby), 0,
           0);
    AddMsg(MSG_ACKCREATECHAR, Callback_NetMessage_Handle(this, &LoginManager::CallBack_CreateChar), 0, 0);
    CommonRoleManager::Instance()->StartUp();
    CommonManager::Instance()->StartUp();
    Bind();
}

// Passes on 1, -1 and -2 as texts and sends no event for another value. It touches no member of
// the manager, only LoginRoad, which locks its state, and the message hub.
void LoginManager::_onConnectResultFunction(int32_t result) {
    if (result == 1)
        LoginRoad::Instance().Reach(LoginRoad::Stage::KeyChallenge);
    else if (result == -1)
        LoginRoad::Instance().ConnectFailed(0, "the attempt could not be set up");
    if (result == 1)
        ServerConnectResult("Sucess");
    else if (result == -2)
        ServerConnectResult("TimeOut");
    else if (result == -1)
        ServerConnectResult("Failed");
}

// The texts are matched letter by letter in CallBack_LobbyServerConnectResult, so a spelling such
// as "Sucess" has to stay the same in both places. Without a hub the result is dropped.
void LoginManager::ServerConnectResult(const std::string& result) {
    // The I/O thread: the hub was made on the main thread before any connect.
    if (MessageCenter* hub = MessageCenter::ExistingInstance())
        hub->SendGameLogicEvent(eGameLogicEventType::LobbyServerConnectResult, result);
}

void LoginManager::CallBack_LobbyServerConnectResult(const std::any& payload) {
    // The pointer form of any_cast gives null for a payload of another type instead of throwing.
    const auto* text = std::any_cast<std::string>(&payload);
    if (s_patch.IsPatched(kLobbyServerConnectResult)) [[unlikely]]
        return s_patch.Call(kLobbyServerConnectResult, this,
                            text ? std::optional<std::string>(*text) : std::nullopt);
    // Scripts get 0 for connected, 1 for failed, 2 for timed out, and -1 when the payload is no
    // string or holds an unknown text.
    int code = -1;
    if (text) {
        if (*text == "Sucess")
            code = 0;
        else if (*text == "Failed")
            code = 1;
        else if (*text == "TimeOut")
            code = 2;
    }
    CSharpCallLuaUtil::CallLuaFuncation(Id::eConnectGateResult, code);
}

void LoginManager::CallBack_onConnectResultFunction(const std::any& payload) {
    const auto* code = std::any_cast<int>(&payload);
    PATCH_SLOT(kOnConnectResultFunction, code ? std::optional<int>(*code) : std::nullopt);
    // Feeds a result that arrived as an event into the same path as the socket callback, so the
    // scripts hear of it through a second event, LobbyServerConnectResult.
    if (code) _onConnectResultFunction(*code);
}

// Opens the envelope and acts on its record type: a key triggers the login, an acceptance only
// moves the road on to wait for the role list, and an error goes to the scripts. Other types are
// ignored.
void LoginManager::CallBack_LoginDataWarp(ByteStreamBuff* buffer) {
    PATCH_SLOT(kLoginDataWarp, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    // Closes the buffer on every way out below, including the early return for a short message.
    struct Closer {
        ByteStreamBuff* b;
        ~Closer() { b->Close(); }
    } closer{buffer};
    if (RecordWire::BytesLeft(*buffer) < kEnvelopeHeader) return;
    int32_t length = buffer->Read_Int();
    uint16_t sub = buffer->Read_uShort();
    Bytes record;
    // The length comes from the wire, so it is checked against the bytes that remain. With 10
    // bytes left, a length of 12 or -1 leaves the record empty and reads nothing.
    if (length > 0 && length <= RecordWire::BytesLeft(*buffer))
        record = buffer->Read_Bytes(length).value_or(Bytes());
    if (sub == LoginMessage::eg2cSecretKey) {
        int channel = 0;
        // When the scripts give no channel, 0 is used, which means the game's own account.
        if (!CSharpCallLuaUtil::FunLuaFuncation(Id::eLoginChannel, channel)) channel = 0;
        std::string device = PlatformManager::GetDeviceId();
        uint64_t mac = GetMacAddress();
        auto key = Tool::ProtoBuf_Deserialize<LoginMessage::Sg2cSecretKey>(&record);
        // Set before the request goes out, so a connection lost while sending is already described
        // as lost during the login.
        LoginRoad::Instance().Reach(LoginRoad::Stage::LoginAnswer);
        if (channel == 0)
            VornLogin(key->nkey(), mac, device);
        else
            ThirdLogin(channel, mac, device);
    } else if (sub == LoginMessage::eg2cAckClientLogin) {
        LoginRoad::Instance().Reach(LoginRoad::Stage::RoleList);
    } else if (sub == LoginMessage::eg2cErrorInfo) {
        auto err = Tool::ProtoBuf_Deserialize<LoginMessage::Sg2cErrorInfo>(&record);
        LoginRoad::Instance().LoginRejected(err->nerrorid(), err->sinfo());
        // First argument of the login result: 0 for entered, 1 for rejected, 2 for a role still to
        // be created. Only 1 carries an error id and text.
        CSharpCallLuaUtil::CallLuaFuncation(Id::eLoginResult, 1, err->nerrorid(), err->sinfo());
    }
}

// The user name and password must be in CharacterManager before the key arrives, since they are
// fetched only here. Third type 0 marks the own-account login.
void LoginManager::VornLogin(uint32_t uKey, uint64_t uMacAddress, const std::string& strUUID) {
    PATCH_SLOT(kVornLogin, uKey, uMacAddress, strUUID);
    CharacterManager* cm = CharacterManager::Instance();
    LoginMessage::Sc2gReqClientLogin req;
    req.set_strname(cm->GetUserName());
    req.set_strpassword(SaltedDigest(cm->GetUserPSW(), uKey));
    if (!strUUID.empty()) req.set_strmacaddress(strUUID);
    req.set_nthirdtype(0);
    req.set_nworldguid(GetGameGUID());
    SendLoginEnvelope(req);
}

// Sends no name, password or key; the platform identity travels as one parameter, device id and
// token joined by a bar, as in "dev7|tok".
void LoginManager::ThirdLogin(int32_t nThirdType, uint64_t uMacAddress, const std::string& strUUID) {
    PATCH_SLOT(kThirdLogin, nThirdType, uMacAddress, strUUID);
    LoginMessage::Sc2gReqClientLogin req;
    if (!strUUID.empty()) req.set_strmacaddress(strUUID);
    req.set_nthirdtype(static_cast<uint32_t>(nThirdType));
    req.set_nworldguid(GetGameGUID());
    req.add_vtthirdparam(PlatformManager::GetDeviceId() + "|" + PlatformManager::GetTokenInfo());
    SendLoginEnvelope(req);
}

void LoginManager::SendLoginEnvelope(const google::protobuf::MessageLite& record) {
    Bytes bytes = Tool::ProtoBuf_Serializer(record);
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_LOGINDATAWRAPPER);
    // The length counts the record alone, without the six header bytes: a 40-byte record is
    // announced as 40 and takes 46 bytes. The type is fixed, so only a client login record may be
    // passed in.
    b->Write_Int(static_cast<int32_t>(bytes.size()));
    b->Write_uShort(LoginMessage::ec2gReqClientLogin);
    if (!bytes.empty()) b->Write_Bytes(bytes);
    GameSocketManager::Instance()->SendMsgDataToGate(b);
}

// Reads one integer to consume the message and takes no action on it.
void LoginManager::CallBack_LoginReq(ByteStreamBuff* buffer) {
    PATCH_SLOT(kLoginReq, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    buffer->Read_Int();
    buffer->Close();
}

// Reads the account header, then enters the world with the first role that belongs to the chosen
// one. If none does, the scripts are asked for a role.
void LoginManager::CallBack_ResponseGetAllRoles(ByteStreamBuff* buffer) {
    PATCH_SLOT(kResponseGetAllRoles, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    struct Closer {
        ByteStreamBuff* b;
        ~Closer() { b->Close(); }
    } closer{buffer};
    m_worldguid = GetGameGUID();
    buffer->Read_uShort();
    m_accountid = buffer->Read_uInt();
    std::optional<Bytes> name = buffer->Read_Bytes(50);
    std::string account;
    if (name) {
        // Strips zero bytes from both ends of the fixed 50-byte name: "abc" followed by 47 zeros
        // leaves 3 bytes, and an all-zero block leaves an empty text.
        size_t a = 0, e = name->size();
        while (a < e && (*name)[a] == 0) ++a;
        while (e > a && (*name)[e - 1] == 0) --e;
        account = TextEncoding::Gb2312ToUtf8Lossy(
            std::string_view(reinterpret_cast<const char*>(name->data()) + a, e - a));
    }
    m_uUserSource = buffer->Read_uInt();
    uint8_t count = buffer->Read_Byte();
    buffer->Read_Byte();
    CharacterManager::Instance()->SetUserName(account, std::string());
    for (int i = 0; i < count; ++i) {
        STRoleInfo role;
        // Every role up to the match has to be read, even one of another world, because reading is
        // what moves the buffer to the next record.
        role.ReadFromByteStreamBuff(*buffer);
        if (static_cast<uint32_t>(role._createinfo.m_uiWorldGUID) != m_worldguid) continue;
        m_characterid = role._roleid;
        m_charactername = role._createinfo._name
                              ? Tool::GetStringR(*role._createinfo._name, ToolEncoding::GB2312)
                              : std::string();
        // The slot is the position in the whole list, not among the matching roles: with worlds 3,
        // 5, 5 and world 5 chosen, slot 1 is sent.
        m_iRoleSlot = static_cast<uint8_t>(i);
        LoginRoad::Instance().Reach(LoginRoad::Stage::EnterWorld);
        SendEnterWorld(m_iRoleSlot, m_characterid, m_accountid);
        return;
    }
    LoginRoad::Instance().Reach(LoginRoad::Stage::NoRole);
    CSharpCallLuaUtil::CallLuaFuncation(Id::eLoginResult, 2);
}

// Used by both the role list and the role creation replies; the answer arrives in
// CallBack_EnterWorldLobby.
void LoginManager::SendEnterWorld(uint8_t slot, uint32_t roleId, uint32_t accountId) {
    MsgEnterWorld msg;
    msg.stWhichSlot = slot;
    msg.uiCharacterID = roleId;
    msg.m_uiAccountID = accountId;
    msg.m_uIPAddr = 0;
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_ENTERWORLD);
    msg.WriteToByteStreamBuff(*b);
    GameSocketManager::Instance()->SendMsgDataToGate(b);
}

void LoginManager::CallBack_CreateChar(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCreateChar, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgAckCreateChar ack;
    ack.ReadFromByteStreamBuff(*buffer);
    // Any result but 0 is a refusal. The scripts get the same code 2 as for an empty role list, so
    // they can ask for a role again.
    if (ack.m_usResult != 0) {
        LoginRoad::Instance().RoleRefused(ack.m_usResult);
        CSharpCallLuaUtil::CallLuaFuncation(Id::eLoginResult, 2);
        return;
    }
    LoginRoad::Instance().Reach(LoginRoad::Stage::EnterWorld);
    SendEnterWorld(ack.m_stRoleInfo.m_btWhichSlot, ack.m_stRoleInfo.m_uiRoleID, ack.m_uiAccountID);
}

void LoginManager::CallBack_EnterWorldLobby(ByteStreamBuff* buffer) {
    PATCH_SLOT(kEnterWorldLobby, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgAckEnterWorld ack;
    ack.ReadFromByteStreamBuff(*buffer);
    LoginRoad::Instance().Reach(LoginRoad::Stage::BattleGrant);
    // Called for every acknowledgement, ahead of the lobby check, so that one arriving with the
    // lobby already active still ends a reconnect.
    GameSocketManager::Instance()->ReconnectEndCallBack(true, 0);
    LobbyManager* lobby = LobbyManager::Instance();
    // With the lobby already active, the player login, the move-state request and the script
    // callback are not repeated.
    if (lobby->GetLobbyState()) return;
    lobby->SetLobbyState(true);
    CharacterManager::Instance()->PlayerLogin(ack);
    Saroq::BattleCommonMoveManager::Instance()->SendChangePreMoveStateReq(true);
    // The 0 and the empty text fill the error id and text places of a rejection, so the two flags
    // come after them.
    CSharpCallLuaUtil::CallLuaFuncation(Id::eLoginResult, 0, 0, std::string(),
                                        static_cast<int>(ack.bReconnect), ack.bNewChar);
}
