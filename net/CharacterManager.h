#pragma once
// Account and role values of the logged-in player for the whole run. The role id is the header
// id of every outgoing message: 0 until the first enter world and kept across logins (read from
// any thread that builds a message, so it is atomic). The account name and password live in
// memory only; nothing logs or stores them. Everything else runs on the main thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

class MsgAckEnterWorld;

class CharacterManager : public SignleBase<CharacterManager> {
public:
    ~CharacterManager() override;

    // Role id and name: process-wide, readable before the manager exists.
    static uint32_t GetRoleID();
    // The stored role id without the replacement slot, for threads where no script may run (the
    // battle link request is built on the connect-completion thread).
    static uint32_t StoredRoleID() { return m_uRoleID.load(std::memory_order_relaxed); }
    static void SetRoleID(uint32_t id);
    static std::string GetRoleName();
    // Stores the name (the main role unit joins once battle units exist).
    static void SetRoleName(std::string name);

    void SetUserName(const std::optional<std::string>& usename, const std::optional<std::string>& psw);
    std::string GetUserName() const;
    std::string GetUserPSW() const;
    // Nothing sets the external-platform parameter: it reads as absent (nil for the scripts).
    std::optional<std::string> GetThridLoginParam() const;
    void SetAccountID(uint32_t v);
    uint32_t GetAccountId() const;
    void SetGameGUID(uint32_t v);
    uint32_t GetGameGUID() const;
    void SetRoleSlot(uint32_t v);
    uint32_t GetRoleSlot() const;
    void SetRegistTime(uint32_t v);
    uint32_t GetRegistTime() const;
    void SetGoSwitch(bool v);
    bool GetGoSwitch() const;
    void SetAttackTime(int32_t v);
    void SetClientTime(uint64_t v);
    uint64_t GetClientTime() const;
    void SetServerTime(uint64_t v);
    uint64_t GetServerTime() const;
    uint32_t GetMapID() const { return m_uMapID; }
    int32_t GetAttackTime() const { return m_uAttackTime; }
    uint32_t GetHeadID() const { return m_headID; }
    uint32_t GetHeadFrameID() const { return m_headFrameID; }

    // Estimates from the frame stamp (unsigned 64-bit arithmetic).
    uint64_t GetServerTimeByClientTime() const;
    uint64_t GetGameFrameTime() const;

    void PlayerLogin(const MsgAckEnterWorld& pAckEnterWorld);
    void SenSyncServerTime();
    void InitExploit(int32_t exp, int32_t level);
    void OnUpdateAccountData(int32_t exp, int32_t level);
    // The hero's six skill ids (slots 0-4, common attack in 5), or null without an entry.
    const std::array<int32_t, 6>* GetSkillByHero(int32_t heroId);

    // Hooks for replacement.
    void ResetData();
    void OnNotifyPoint(uint32_t v);
    void OnNotifySpirit(uint32_t v);
    void OnNotifySpiritMax(uint32_t v);
    void OnNotifyElo(int32_t v);
    void OnNotifyGuild(uint32_t v);
    void UpdateSkillPoint(int32_t v);

    const MsgAckEnterWorld* GetAckEnterWorld() const { return pAckEnterWorld.get(); }

    int32_t playerLV = 0;

    enum Op {
        kCtor,
        kSetUserName,
        kGetUserName,
        kGetUserPSW,
        kGetThridLoginParam,
        kSetRoleID,
        kGetRoleID,
        kSetAccountID,
        kGetAccountId,
        kSetGameGUID,
        kGetGameGUID,
        kSetRoleSlot,
        kGetRoleSlot,
        kSetRegistTime,
        kGetRegistTime,
        kSetGoSwitch,
        kGetGoSwitch,
        kSetAttackTime,
        kSetClientTime,
        kGetClientTime,
        kSetServerTime,
        kGetServerTime,
        kGetRoleName,
        kSetRoleName,
        kGetServerTimeByClientTime,
        kGetGameFrameTime,
        kPlayerLogin,
        kSenSyncServerTime,
        kInitExploit,
        kOnUpdateAccountData,
        kGetSkillByHero,
        kResetData,
        kOnNotifyPoint,
        kOnNotifySpirit,
        kOnNotifySpiritMax,
        kOnNotifyElo,
        kOnNotifyGuild,
        kUpdateSkillPoint,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.CharacterManager",
                                          ".ctor",
                                          "SetUserName",
                                          "GetUserName",
                                          "GetUserPSW",
                                          "GetThridLoginParam",
                                          "SetRoleID",
                                          "GetRoleID",
                                          "SetAccountID",
                                          "GetAccountId",
                                          "SetGameGUID",
                                          "GetGameGUID",
                                          "SetRoleSlot",
                                          "GetRoleSlot",
                                          "SetRegistTime",
                                          "GetRegistTime",
                                          "SetGoSwitch",
                                          "GetGoSwitch",
                                          "SetAttackTime",
                                          "SetClientTime",
                                          "GetClientTime",
                                          "SetServerTime",
                                          "GetServerTime",
                                          "GetRoleName",
                                          "SetRoleName",
                                          "GetServerTimeByClientTime",
                                          "GetGameFrameTime",
                                          "PlayerLogin",
                                          "SenSyncServerTime",
                                          "InitExploit",
                                          "OnUpdateAccountData",
                                          "GetSkillByHero",
                                          "ResetData",
                                          "OnNotifyPoint",
                                          "OnNotifySpirit",
                                          "OnNotifySpiritMax",
                                          "OnNotifyElo",
                                          "OnNotifyGuild",
                                          "UpdateSkillPoint"};

private:
    friend class SignleBase<CharacterManager>;
    CharacterManager();

    static inline std::atomic<uint32_t> m_uRoleID{0};
    static inline std::string m_strRoleName;

    uint32_t m_iRoleSlot = 0;
    uint32_t m_uAccountID = 0;
    uint32_t m_uMapID = 0;
    uint32_t m_uGameGuID = 0;
    std::string m_strAccount;
    std::string m_strPSW;
    std::optional<std::string> m_strLoginParam;
    bool m_bGoSwitch = false;
    int32_t m_uAttackTime = 0;
    uint64_t m_uServerTime = 0;
    uint64_t m_uClientTime = 0;
    uint32_t m_uiRegistTime = 0;
    uint32_t m_headID = 0;
    uint32_t m_headFrameID = 0;
    std::unique_ptr<MsgAckEnterWorld> pAckEnterWorld;
    std::unique_ptr<std::map<int32_t, std::array<int32_t, 6>>> heroSkillDic;
};
