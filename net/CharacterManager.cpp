/*
 * Keeps the account and role values of the logged-in player and passes them on to the main role
 * unit, the clock and the Lua side. PlayerLogin copies an enter-world reply into the fields, then
 * notifies the scripts and sends a time message; the time getters later work from the stamps it
 * stored. Methods first look at their own slot in s_patch, where a script can step in: some return
 * the replacement's result, others go on with their own body. GetSkillByHero stands apart from the
 * login path and builds its table from the config data on first use.
 */
#include "net/CharacterManager.h"

#include "lua/LuaObject.h"

#include "battle/GameVideoManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/MsgLoginRecords.h"
#include "net/WriteSteamBuff.h"
#include "net/proto/PlayerExtraData.pb.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

using Id = eGameLUAInteractionType;

namespace {
// A GB2312 block up to its first zero byte, as UTF-8.
std::string BlockName(const std::optional<Bytes>& block) {
    // An absent block gives an empty name.
    if (!block) return {};
    return Tool::GetStringR(*block, ToolEncoding::GB2312);
}
}  // namespace

CharacterManager::CharacterManager() {
    // Runs in addition to the member initialisers, which are complete by now, so a script sees a
    // fully built object.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

// Defined here because deleting the held MsgAckEnterWorld needs its complete type, and the header
// only declares that class.
CharacterManager::~CharacterManager() = default;

uint32_t CharacterManager::GetRoleID() {
    if (s_patch.IsPatched(kGetRoleID)) [[unlikely]]
        return s_patch.Invoke<uint32_t>(kGetRoleID);
    // Relaxed order is enough: the id is a value by itself and no other data is published through
    // it.
    return m_uRoleID.load(std::memory_order_relaxed);
}
void CharacterManager::SetRoleID(uint32_t id) {
    if (s_patch.IsPatched(kSetRoleID)) [[unlikely]]
        return s_patch.Call(kSetRoleID, id);
    m_uRoleID.store(id, std::memory_order_relaxed);
}
std::string CharacterManager::GetRoleName() {
    if (s_patch.IsPatched(kGetRoleName)) [[unlikely]]
        return s_patch.Invoke<std::string>(kGetRoleName);
    return m_strRoleName;
}
void CharacterManager::SetRoleName(std::string name) {
    if (s_patch.IsPatched(kSetRoleName)) [[unlikely]]
        return s_patch.Call(kSetRoleName, name);
    m_strRoleName = std::move(name);
    // Uses the member, since name has been moved from. A replacement returns before this, so it
    // must also pass the name to the main role.
    ClientCharacterManager::Instance()->GetMainRole()->SetName(m_strRoleName);
}

// Each argument has three cases: absent clears the stored value, empty leaves it as it was, and
// other text replaces it. So ("bob", "") changes the account and keeps the password.
void CharacterManager::SetUserName(const std::optional<std::string>& usename,
                                   const std::optional<std::string>& psw) {
    PATCH_SLOT(kSetUserName, usename, psw);
    if (!usename || !usename->empty()) m_strAccount = usename.value_or("");
    if (!psw || !psw->empty()) m_strPSW = psw.value_or("");
}

// Forms the whole body of a const getter. The cast is there because the slot is handed a non-const
// object, and Field may be an expression, which is evaluated only when no replacement is set.
#define GC_GETTER(Op, Type, Field)                                            \
    if (s_patch.IsPatched(Op)) [[unlikely]]                                   \
        return s_patch.Invoke<Type>(Op, const_cast<CharacterManager*>(this)); \
    return Field
// Forms the whole body of a setter. With a replacement set the field is not written here, so
// storing the value is then up to the script.
#define GC_SETTER(Op, Field, v)             \
    if (s_patch.IsPatched(Op)) [[unlikely]] \
        return s_patch.Call(Op, this, v);   \
    Field = v

std::string CharacterManager::GetUserName() const {
    GC_GETTER(kGetUserName, std::string, m_strAccount);
}
std::string CharacterManager::GetUserPSW() const {
    GC_GETTER(kGetUserPSW, std::string, m_strPSW);
}
std::optional<std::string> CharacterManager::GetThridLoginParam() const {
    GC_GETTER(kGetThridLoginParam, std::optional<std::string>, m_strLoginParam);
}

void CharacterManager::SetAccountID(uint32_t v) {
    GC_SETTER(kSetAccountID, m_uAccountID, v);
}
uint32_t CharacterManager::GetAccountId() const {
    GC_GETTER(kGetAccountId, uint32_t, m_uAccountID);
}
void CharacterManager::SetGameGUID(uint32_t v) {
    GC_SETTER(kSetGameGUID, m_uGameGuID, v);
}
uint32_t CharacterManager::GetGameGUID() const {
    GC_GETTER(kGetGameGUID, uint32_t, m_uGameGuID);
}
void CharacterManager::SetRoleSlot(uint32_t v) {
    GC_SETTER(kSetRoleSlot, m_iRoleSlot, v);
}
uint32_t CharacterManager::GetRoleSlot() const {
    GC_GETTER(kGetRoleSlot, uint32_t, m_iRoleSlot);
}
void CharacterManager::SetRegistTime(uint32_t v) {
    GC_SETTER(kSetRegistTime, m_uiRegistTime, v);
}
uint32_t CharacterManager::GetRegistTime() const {
    GC_GETTER(kGetRegistTime, uint32_t, m_uiRegistTime);
}
void CharacterManager::SetGoSwitch(bool v) {
    GC_SETTER(kSetGoSwitch, m_bGoSwitch, v);
}
bool CharacterManager::GetGoSwitch() const {
    GC_GETTER(kGetGoSwitch, bool, m_bGoSwitch);
}
void CharacterManager::SetAttackTime(int32_t v) {
    GC_SETTER(kSetAttackTime, m_uAttackTime, v);
}
void CharacterManager::SetClientTime(uint64_t v) {
    GC_SETTER(kSetClientTime, m_uClientTime, v);
}
uint64_t CharacterManager::GetClientTime() const {
    GC_GETTER(kGetClientTime, uint64_t, m_uClientTime);
}
void CharacterManager::SetServerTime(uint64_t v) {
    GC_SETTER(kSetServerTime, m_uServerTime, v);
}
uint64_t CharacterManager::GetServerTime() const {
    GC_GETTER(kGetServerTime, uint64_t, m_uServerTime);
}

// Server time at the sync point plus the time passed since: with a frame stamp of 15,000, a client
// time of 10,000 and a server time of 900,000 the result is 905,000.
uint64_t CharacterManager::GetServerTimeByClientTime() const {
    GC_GETTER(kGetServerTimeByClientTime, uint64_t,
              static_cast<uint64_t>(Tool::m_startTimeMills) + m_uServerTime - m_uClientTime);
}
// Milliseconds since m_uClientTime, 5,000 with a stamp of 15,000 and a client time of 10,000. The
// stamp must not lie before the client time, or the unsigned difference wraps to a huge value.
uint64_t CharacterManager::GetGameFrameTime() const {
    GC_GETTER(kGetGameFrameTime, uint64_t, static_cast<uint64_t>(Tool::m_startTimeMills) - m_uClientTime);
}

// A replacement takes over the whole login, so none of the steps below run then. The view's empty
// deleter leaves the record in the caller's hands.
void CharacterManager::PlayerLogin(const MsgAckEnterWorld& ack) {
    if (s_patch.IsPatched(kPlayerLogin)) [[unlikely]] {
        // The replacement reads the record in place; it reads as nil once the call is over.
        std::shared_ptr<const MsgAckEnterWorld> view(&ack, [](const MsgAckEnterWorld*) {});
        return s_patch.Call(kPlayerLogin, this, view);
    }
    ClientCharacter* role = ClientCharacterManager::Instance()->GetMainRole();
    role->SetID(ack.dwPlayerCharacterID);
    role->SetPlayerProfession(ack.m_PlayerInfo.m_BaseInfo.m_btProfession);
    role->SetPlayerSide(static_cast<uint16_t>(ack.m_PlayerInfo.m_BaseInfo.m_uiSide));
    // A copy, because ack belongs to the caller while SenSyncServerTime and GetAckEnterWorld read
    // the record long after this call.
    pAckEnterWorld = std::make_unique<MsgAckEnterWorld>(ack);
    const uint64_t clientTime = static_cast<uint64_t>(Tool::m_startTimeMills);
    m_bGoSwitch = ack.bGoSwitch;
    m_uAttackTime = ack.uAttackTime;
    m_uClientTime = clientTime;
    m_uServerTime = ack.uServerTime;
    TimeManager::Instance()->SetServerTimeMillis(ack.uServerTime);
    // Comes before SenSyncServerTime, since the role id goes into the header of outgoing messages.
    SetRoleID(ack.dwPlayerCharacterID);
    m_uGameGuID = ack.uGameGUID;
    m_uMapID = ack.usMapID;
    m_uAccountID = ack.uAccountID;
    m_uServerTime = ack.uServerTime;
    const STBaseInfo& base = ack.m_PlayerInfo.m_BaseInfo;
    SetRoleName(BlockName(base.m_szPlayerName));

    std::optional<Bytes> extra = base.ExtraDataInUse();
    auto data = Tool::TryProtoBuf_Deserialize<PlayerExtraData::SExtraData>(extra ? &*extra : nullptr);
    // Missing or unreadable extra data is replaced by a default message, so the three
    // notifications below still run, with the field defaults.
    if (!data) data = std::make_unique<PlayerExtraData::SExtraData>();
    OnNotifyPoint(data->upoint());
    OnNotifySpirit(data->uspirit());
    OnNotifySpiritMax(data->uspiritmax());
    OnNotifyElo(static_cast<int32_t>(ack.m_PlayerInfo.elo));
    OnNotifyGuild(base.m_uiGuild);
    InitExploit(static_cast<int32_t>(ack.m_PlayerInfo.exp), static_cast<int32_t>(ack.m_PlayerInfo.level));
    // Needs pAckEnterWorld and m_uClientTime from above; without the record it would return and
    // send nothing.
    SenSyncServerTime();
    m_uiRegistTime = base.m_uiRegistTime;
    // One 32-bit value holds both ids, the head in the upper half and the frame in the lower:
    // 0x00120034 gives head 18 and frame 52.
    m_headID = base.m_uiHeadPic >> 16;
    m_headFrameID = base.m_uiHeadPic & 0xFFFFu;
    // Comes after the assignments above, because the scripts receive the current field values as
    // arguments.
    CSharpCallLuaUtil::CallLuaFuncation(Id::eCharacterInfo, m_strRoleName, GetRoleID(), m_uGameGuID,
                                        m_strLoginParam, m_uAccountID, m_headID, m_headFrameID);
    Saroq::GameVideoManager::Instance()->ReadCacheData();
}

// Sends the login server time plus the time passed since m_uClientTime. It starts from the kept
// reply and not from m_uServerTime, which CommonManager's sync handler changes, so those
// corrections are not part of the value sent.
void CharacterManager::SenSyncServerTime() {
    PATCH_SLOT(kSenSyncServerTime);
    if (!pAckEnterWorld) return;
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_SYNCHRONISED_TIME);
    b->Write_uLong(static_cast<uint64_t>(Tool::m_startTimeMills) - m_uClientTime +
                   pAckEnterWorld->uServerTime);
    GameSocketManager::Instance()->SendMsgDataForNet(b);
}

void CharacterManager::InitExploit(int32_t exp, int32_t level) {
    PATCH_SLOT(kInitExploit, exp, level);
    // Level goes first to Lua, the reverse of this method's own parameter order;
    // OnUpdateAccountData does the same.
    CSharpCallLuaUtil::CallLuaFuncation(Id::eCharacterExp, level, exp);
}

void CharacterManager::OnUpdateAccountData(int32_t exp, int32_t level) {
    PATCH_SLOT(kOnUpdateAccountData, exp, level);
    // A level of 0 or less leaves playerLV as it was, though the scripts still receive the raw
    // value.
    if (level > 0) playerLV = level;
    CSharpCallLuaUtil::CallLuaFuncation(Id::eCharacterExploitNotify, level, exp);
}

const std::array<int32_t, 6>* CharacterManager::GetSkillByHero(int32_t heroId) {
    // A replacement answers through the stored table: it may fill it by other means first.
    if (s_patch.IsPatched(kGetSkillByHero)) [[unlikely]]
        s_patch.Call(kGetSkillByHero, this, heroId);
    // Built once and then kept, so config data loaded afterwards does not show up in it. The
    // returned pointer refers into this table and lasts only as long as the table does.
    if (!heroSkillDic) {
        heroSkillDic = std::make_unique<std::map<int32_t, std::array<int32_t, 6>>>();
        Saroq::DataConfigManager* cfg = Saroq::DataConfigManager::Instance();
        for (const auto& [id, base] : cfg->GetAllConfigs_dicSkillBaseData()) {
            // Level 1 data decides the slot. UI indexes outside 0-4 are skipped, which also
            // protects slot 5 from being overwritten.
            const SkillLevelData* lv = cfg->GetConfigJsonData_dicSkill_SkillLevelData(base->nSkillID, 1);
            if (lv == nullptr || lv->nSkillTypeForUI != 1 || lv->nSkillUIIndex < 0 || lv->nSkillUIIndex > 4)
                continue;
            auto it = heroSkillDic->find(base->nProfession);
            // The first usable skill of a hero creates its row, with slots 0-4 at zero and the
            // common attack in 5. A hero without config data gets no row, so a lookup gives null.
            if (it == heroSkillDic->end()) {
                const HeroData* hero = cfg->GetConfigJsonData_dicHero_HeroData(base->nProfession);
                if (hero == nullptr) continue;
                std::array<int32_t, 6> slots{};
                slots[5] = hero->nCommonAttackSkillID;
                it = heroSkillDic->emplace(base->nProfession, slots).first;
            }
            // A skill with UI index 2 lands in slot 2; if two skills share an index, the one
            // visited last stays.
            it->second[static_cast<size_t>(lv->nSkillUIIndex)] = base->nSkillID;
        }
    }
    auto it = heroSkillDic->find(heroId);
    return it == heroSkillDic->end() ? nullptr : &it->second;
}

// This method and those below it have no effect of their own: they only call a replacement if one
// is set.
void CharacterManager::ResetData() {
    if (s_patch.IsPatched(kResetData)) [[unlikely]]
        s_patch.Call(kResetData, this);
}
void CharacterManager::OnNotifyPoint(uint32_t v) {
    if (s_patch.IsPatched(kOnNotifyPoint)) [[unlikely]]
        s_patch.Call(kOnNotifyPoint, this, v);
}
void CharacterManager::OnNotifySpirit(uint32_t v) {
    if (s_patch.IsPatched(kOnNotifySpirit)) [[unlikely]]
        s_patch.Call(kOnNotifySpirit, this, v);
}
void CharacterManager::OnNotifySpiritMax(uint32_t v) {
    if (s_patch.IsPatched(kOnNotifySpiritMax)) [[unlikely]]
        s_patch.Call(kOnNotifySpiritMax, this, v);
}
void CharacterManager::OnNotifyElo(int32_t v) {
    if (s_patch.IsPatched(kOnNotifyElo)) [[unlikely]]
        s_patch.Call(kOnNotifyElo, this, v);
}
void CharacterManager::OnNotifyGuild(uint32_t v) {
    if (s_patch.IsPatched(kOnNotifyGuild)) [[unlikely]]
        s_patch.Call(kOnNotifyGuild, this, v);
}
void CharacterManager::UpdateSkillPoint(int32_t v) {
    if (s_patch.IsPatched(kUpdateSkillPoint)) [[unlikely]]
        s_patch.Call(kUpdateSkillPoint, this, v);
}
