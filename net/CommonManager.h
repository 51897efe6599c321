#pragma once
// Keeps both connections alive and measured: a ping request every interval on the current
// connection, the ping times the scripts show, and (when the scripts switch it on) a watchdog that
// hands a silent connection to the reconnection supervision. Also the server-time answer, the
// masked-word list and the attack-button flag. Main thread, except receivPingTime, which the
// battle receive thread stamps.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

class ByteStreamBuff;
class TrieFilter;

class CommonManager : public SignleBase<CommonManager> {
public:
    static inline float HEARTBEAT_HIGH_LEVEL_INTERVAL = 1000.0f;
    static inline float HEARTBEAT_MID_LEVEL_INTERVAL = 1000.0f;
    // The live clock (epoch ms, low 32 bits) at which the battle receive thread cut the last
    // ping answer.
    static inline std::atomic<uint32_t> receivPingTime{0};
    static TrieFilter& _triefilter();

    ~CommonManager() override;

    void Init() override;
    void Clear() override;
    void addObsever() override;
    void OnStartUp() override;
    void OnUpdate(float deltaTime) override;

    void CallBack_AckPing(ByteStreamBuff* buffer);
    void CallBack_SyncServerTime(ByteStreamBuff* buffer);
    void CallBack_Disconnect(ByteStreamBuff* buffer);

    void SetIsPingConnect(bool v);
    uint32_t GetPing();
    uint32_t GetBattlePing();
    uint32_t GetCurrentBattlePing();
    void SetAttackType(bool v);
    bool GetAttackType();

    void LoadUndueString(const std::string& name);
    // Adds the words of a list text (NUL, CR or LF end a word; the text after the last separator
    // is not a word), then sorts the whole list longest first.
    void AddUndueWords(std::string_view text);
    const std::vector<std::string>& UndueWords() const { return vecUndueStringList; }
    bool Filter(const std::string& content, std::string& result, int32_t filter_deep, bool check_only,
                bool bTrim, const std::string& replace_str);
    bool ReplaceFile(std::string& text);
    bool CheckHasMaskWord(const std::string& text);
    bool KmpFile(std::string& text);
    // Replacements of the two searches get and give the texts as UTF-8.
    static int32_t ExecuteKMP(const std::u16string& source, const std::u16string& pattern);
    static std::vector<int32_t> Next(const std::u16string& pattern);

    int64_t uCurTime = 0;
    int64_t m_uLastPinged = 0;
    int64_t m_uLastBattlePinged = 0;
    int64_t m_uLastPonged = 0;
    uint32_t m_uPing = 0;
    uint32_t m_uBattlePing = 0;
    bool m_bAttackType = false;
    bool isCheckPingPangConnect = true;
    bool bReceivePing = false;
    std::vector<std::string> vecUndueStringList;
    // The list last asked for and the number of loads asked for (the frame hub's normal start
    // asks once per run of it).
    std::string lastUndueList;
    int undueLoads = 0;

    enum Op {
        kCtor,
        kInit,
        kClear,
        kaddObsever,
        kOnStartUp,
        kOnUpdate,
        kAckPing,
        kSyncServerTime,
        kDisconnect,
        kSetIsPingConnect,
        kGetPing,
        kGetBattlePing,
        kGetCurrentBattlePing,
        kSetAttackType,
        kGetAttackType,
        kLoadUndueString,
        kReplaceFile,
        kCheckHasMaskWord,
        kFilter,
        kKmpFile,
        kExecuteKMP,
        kNext,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.CommonManager",
                                          ".ctor",
                                          "Init",
                                          "Clear",
                                          "addObsever",
                                          "OnStartUp",
                                          "OnUpdate",
                                          "CallBack_AckPing",
                                          "CallBack_SyncServerTime",
                                          "CallBack_Disconnect",
                                          "SetIsPingConnect",
                                          "GetPing",
                                          "GetBattlePing",
                                          "GetCurrentBattlePing",
                                          "SetAttackType",
                                          "GetAttackType",
                                          "LoadUndueString",
                                          "ReplaceFile",
                                          "CheckHasMaskWord",
                                          "Filter",
                                          "KmpFile",
                                          "ExecuteKMP",
                                          "Next"};

private:
    friend class SignleBase<CommonManager>;
    CommonManager();
    void SendPing(uint32_t last, uint32_t t);
};
