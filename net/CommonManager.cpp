/*
 * Sends heartbeat pings, measures their round trip, applies server time corrections and masks
 * listed words in text. OnUpdate drives the heartbeat from the frame stamp and closes the socket
 * when replies stay away; replies arrive through the handlers registered in addObsever, which set
 * the stamps OnUpdate checks. Battle and other connections keep separate ping values and send
 * times. The text half does not depend on this: AddUndueWords fills vecUndueStringList, KmpFile
 * masks exact matches, and Filter also accepts other letter case and gaps between letters.
 */
#include "net/CommonManager.h"

#include "lua/LuaObject.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cwctype>

#include "battle/BattleManager.h"
#include "core/Logger.h"
#include "core/TextEncoding.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "core/TrieFilter.h"
#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/MsgBattleRecords.h"
#include "net/MsgTimeRecords.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"

namespace {
// Every Unicode white-space character of the basic plane.
bool IsSpace16(char16_t c) {
    return c == u' ' || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::u16string Trim16(std::u16string s) {
    size_t a = 0, e = s.size();
    while (a < e && IsSpace16(s[a])) ++a;
    while (e > a && IsSpace16(s[e - 1])) --e;
    // For text that is all white space both ends meet, so the result is empty.
    return s.substr(a, e - a);
}

// Upper-case mapping of every letter, whatever the process locale (the default "C" locale maps
// ASCII only, so full-width and accented letters would not match their other case).
char16_t Fold(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    // Half of a surrogate pair is not a character by itself, so it has no case to map and must
    // stay unchanged.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    // Created on the first call that gets here and then reused, as Filter calls this for each
    // character it compares. If it can't be created, the process locale does the mapping.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    wint_t up = unicode ? towupper_l(static_cast<wint_t>(c), unicode) : std::towupper(static_cast<wint_t>(c));
    // A result that does not fit 16 bits would be cut to a different character, so the input is
    // kept instead.
    return up > 0xFFFF ? c : static_cast<char16_t>(up);
}
}  // namespace

TrieFilter& CommonManager::_triefilter() {
    static TrieFilter filter;
    return filter;
}

CommonManager::CommonManager() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

CommonManager::~CommonManager() = default;

void CommonManager::Init() {
    PATCH_SLOT(kInit);
    SignleBase::Init();
}

void CommonManager::Clear() {
    PATCH_SLOT(kClear);
    SignleBase::Clear();
    vecUndueStringList.clear();
}

void CommonManager::addObsever() {
    PATCH_SLOT(kaddObsever);
    AddMsg(MSG_SMC_ACK_PING, Callback_NetMessage_Handle(this, &CommonManager::CallBack_AckPing), 0, 1);
    // CharacterManager::SenSyncServerTime sends this same message type, so one id serves both
    // directions.
    AddMsg(MSG_SYNCHRONISED_TIME, Callback_NetMessage_Handle(this, &CommonManager::CallBack_SyncServerTime),
           0, 1);
    Bind();
}

// Empties the word list too, so words have to be added after start-up or the filters find nothing.
void CommonManager::OnStartUp() {
    PATCH_SLOT(kOnStartUp);
    SignleBase::OnStartUp();
    isCheckPingPangConnect = false;
    vecUndueStringList.clear();
}

// The four values go out in wire order: the last measured ping, the send time twice, and a zero.
void CommonManager::SendPing(uint32_t last, uint32_t t) {
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_CMS_REQ_PING);
    b->Write_uInt(last);
    b->Write_uInt(t);
    b->Write_uInt(t);
    b->Write_uInt(0);
    GameSocketManager::Instance()->SendMsgDataForNet(b);
}

void CommonManager::OnUpdate(float deltaTime) {
    PATCH_SLOT(kOnUpdate, deltaTime);
    uCurTime = Tool::m_startTimeMills;
    if (Saroq::BattleManager::bConnectBattleServer.load()) {
        // Each connection kind has its own send stamp, so a switch between them does not inherit
        // the other's wait.
        if (HEARTBEAT_HIGH_LEVEL_INTERVAL <= static_cast<float>(uCurTime - m_uLastBattlePinged)) {
            m_uLastBattlePinged = uCurTime;
            // Battle pings carry GetMillisTime and the others the frame stamp; CallBack_AckPing
            // likewise picks its arrival time by connection kind. Change both sides together, or
            // the difference mixes two clocks.
            uint32_t t = static_cast<uint32_t>(Tool::GetMillisTime());
            SendPing(GetBattlePing(), t);
            // Until the reply sets this again, GetCurrentBattlePing may report the waiting time
            // instead of the last ping.
            bReceivePing = false;
        }
    } else if (HEARTBEAT_MID_LEVEL_INTERVAL <= static_cast<float>(uCurTime - m_uLastPinged)) {
        m_uLastPinged = uCurTime;
        uint32_t t = static_cast<uint32_t>(uCurTime);
        SendPing(GetPing(), t);
    }
    GameSocketManager* gsm = GameSocketManager::Instance();
    // Closes the connection after ten mid-level intervals without a reply. A zero m_uLastPonged
    // means no reply to count from, so the check is idle until one arrives; resetting it here and
    // setting bSocketFail keep the next frames from closing again.
    if (isCheckPingPangConnect && m_uLastPonged != 0 &&
        static_cast<float>(uCurTime - m_uLastPonged) >= 10.0f * HEARTBEAT_MID_LEVEL_INTERVAL &&
        !gsm->bSocketFail) {
        m_uLastPonged = 0;
        gsm->bSocketFail = true;
        gsm->serverIndex = Saroq::BattleManager::bConnectBattleServer.load() ? 1 : 0;
        gsm->CloseSocket(gsm->serverIndex);
    }
}

void CommonManager::CallBack_AckPing(ByteStreamBuff* buffer) {
    PATCH_SLOT(kAckPing, buffer ? buffer->globalID : 0u);
    // Counts as a sign of life even when the buffer is null, so it comes before that check.
    m_uLastPonged = Tool::m_startTimeMills;
    if (buffer == nullptr) return;
    MsgSmcAckPing ack;
    ack.ReadFromByteStreamBuff(*buffer);
    if (Saroq::BattleManager::bConnectBattleServer.load()) {
        uint32_t arrived = receivPingTime.load(std::memory_order_acquire);
        ack.uClientNetworkAckTime = arrived;
        // Unsigned subtraction stays right when the 32-bit clock wraps: arrival 5 minus request
        // 0xFFFFFFF0 gives 21.
        uint32_t ping = arrived - ack.uClientNetworkReqTime;
        // Makes the stored value differ from the previous one after each reply: 40 followed by
        // another 40 is stored as 41.
        if (ping == m_uBattlePing) ping += 1;
        m_uBattlePing = ping;
        bReceivePing = true;
    } else {
        uint32_t arrived = static_cast<uint32_t>(Tool::m_startTimeMills);
        ack.uClientNetworkAckTime = arrived;
        // Both times are frame stamps here, so a reply handled under the same stamp as its request
        // gives 0.
        m_uPing = arrived - ack.uClientNetworkReqTime;
    }
}

void CommonManager::CallBack_SyncServerTime(ByteStreamBuff* buffer) {
    PATCH_SLOT(kSyncServerTime, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgSynchronisedTime msg;
    msg.ReadFromByteStreamBuff(*buffer);
    CharacterManager* cm = CharacterManager::Instance();
    // The message value is added to the stored server time and does not replace it: 900,000 with a
    // uTime of 120 becomes 900,120. Both clocks get the sum before CheckGamePassTime runs.
    uint64_t now = cm->GetServerTime() + msg.uTime;
    cm->SetServerTime(now);
    TimeManager::Instance()->SetServerTimeMillis(now);
    Saroq::BattleManager::Instance()->CheckGamePassTime();
}

void CommonManager::CallBack_Disconnect(ByteStreamBuff* buffer) {
    if (s_patch.IsPatched(kDisconnect)) [[unlikely]]
        s_patch.Call(kDisconnect, this, buffer ? buffer->globalID : 0u);
}

void CommonManager::SetIsPingConnect(bool v) {
    PATCH_SLOT(kSetIsPingConnect, v);
    // Only turns the reply timeout in OnUpdate on or off; pings are sent either way.
    isCheckPingPangConnect = v;
}
uint32_t CommonManager::GetPing() {
    PATCH_SLOT_R(uint32_t, kGetPing);
    return m_uPing;
}
uint32_t CommonManager::GetBattlePing() {
    PATCH_SLOT_R(uint32_t, kGetBattlePing);
    return m_uBattlePing;
}
uint32_t CommonManager::GetCurrentBattlePing() {
    PATCH_SLOT_R(uint32_t, kGetCurrentBattlePing);
    if (bReceivePing) return m_uBattlePing;
    // With a reply outstanding, the wait counts once it exceeds the last ping: a ping of 40 reads
    // 40 after 20 ms and 300 after 300 ms.
    return std::max(m_uBattlePing, static_cast<uint32_t>(uCurTime - m_uLastBattlePinged));
}
void CommonManager::SetAttackType(bool v) {
    PATCH_SLOT(kSetAttackType, v);
    m_bAttackType = v;
}
bool CommonManager::GetAttackType() {
    PATCH_SLOT_R(bool, kGetAttackType);
    return m_bAttackType;
}

// Appends to the list, so several calls add up. A word is stored when the line break or zero
// character after it is reached.
void CommonManager::AddUndueWords(std::string_view text) {
    std::u16string all = TextEncoding::Utf8ToUtf16(text);
    std::u16string word;
    for (char16_t c : all) {
        if (c == 0 || c == u'\n' || c == u'\r') {
            // Skips the empty piece between the two characters of a CR LF pair. A line of blanks
            // passes and is stored as an empty string, which KmpFile and Filter skip.
            if (!word.empty()) {
                std::u16string t = Trim16(word);
                vecUndueStringList.push_back(TextEncoding::Utf16ToUtf8(t));
            }
            word.clear();
        } else {
            word += c;
        }
    }
    // Longest first, so that "badword" is masked whole before "bad" could break it up. Length is
    // counted in UTF-16 units, because UTF-8 bytes would rank two Chinese characters (6 bytes)
    // above five ASCII letters.
    std::stable_sort(vecUndueStringList.begin(), vecUndueStringList.end(),
                     [](const std::string& a, const std::string& b) {
                         return TextEncoding::Utf8ToUtf16(a).size() > TextEncoding::Utf8ToUtf16(b).size();
                     });
}

// Builds the KMP fallback table: next[i] is the length of the longest proper prefix of p that also
// ends just before i. For "abab" it is -1, 0, 0, 1.
std::vector<int32_t> CommonManager::Next(const std::u16string& p) {
    if (s_patch.IsPatched(kNext)) [[unlikely]]
        return s_patch.Invoke<std::vector<int32_t>>(kNext, TextEncoding::Utf16ToUtf8(p));
    // At least one element, so that writing next[0] is valid for an empty pattern.
    std::vector<int32_t> next(std::max<size_t>(p.size(), 1));
    next[0] = -1;
    if (p.size() > 1) next[1] = 0;
    int32_t k = 0;
    for (size_t i = 2; i < p.size(); ++i) {
        while (k > 0 && p[i - 1] != p[static_cast<size_t>(k)]) k = next[static_cast<size_t>(k)];
        if (p[i - 1] == p[static_cast<size_t>(k)]) ++k;
        next[i] = k;
    }
    return next;
}

// Gives the index of the first match, or -1 for none; an empty pattern matches at 0. For "abc" in
// "ababc", the mismatch at index 2 sets j back to 0 while i stays, and the result is 2.
int32_t CommonManager::ExecuteKMP(const std::u16string& s, const std::u16string& p) {
    if (s_patch.IsPatched(kExecuteKMP)) [[unlikely]]
        return s_patch.Invoke<int32_t>(kExecuteKMP, TextEncoding::Utf16ToUtf8(s),
                                       TextEncoding::Utf16ToUtf8(p));
    if (p.empty()) return 0;
    std::vector<int32_t> next = Next(p);
    int32_t i = 0, j = 0;
    const int32_t n = static_cast<int32_t>(s.size()), m = static_cast<int32_t>(p.size());
    while (i < n && j < m) {
        // The test for -1 must come first, since it keeps p from being indexed with it; both
        // indexes then move on and the pattern restarts.
        if (j == -1 || s[static_cast<size_t>(i)] == p[static_cast<size_t>(j)]) {
            ++i;
            ++j;
        } else {
            j = next[static_cast<size_t>(j)];
        }
    }
    return j == m ? i - m : -1;
}

bool CommonManager::KmpFile(std::string& text) {
    if (s_patch.IsPatched(kKmpFile)) [[unlikely]] {
        bool ok = false;
        s_patch.Query(kKmpFile, std::tie(ok, text), this, text);
        return ok;
    }
    std::u16string t = TextEncoding::Utf8ToUtf16(text);
    bool masked = false;
    // The search only tells whether the word occurs; the loop below then rebuilds the text. Each
    // word works on the text as masked by the words before it.
    for (const std::string& w8 : vecUndueStringList) {
        std::u16string w = TextEncoding::Utf8ToUtf16(w8);
        if (w.empty() || ExecuteKMP(t, w) < 0) continue;
        std::u16string out;
        for (size_t i = 0; i < t.size();) {
            if (t.compare(i, w.size(), w) == 0) {
                // One star for each UTF-16 unit keeps the length: "xbadx" becomes "x***x".
                out.append(w.size(), u'*');
                i += w.size();
            } else {
                out += t[i++];
            }
        }
        t = std::move(out);
        masked = true;
    }
    if (masked) text = TextEncoding::Utf16ToUtf8(t);
    return masked;
}

bool CommonManager::ReplaceFile(std::string& text) {
    if (s_patch.IsPatched(kReplaceFile)) [[unlikely]] {
        bool ok = false;
        s_patch.Query(kReplaceFile, std::tie(ok, text), this, text);
        return ok;
    }
    return KmpFile(text);
}

bool CommonManager::CheckHasMaskWord(const std::string& text) {
    PATCH_SLOT_R(bool, kCheckHasMaskWord, text);
    // KmpFile masks in place, so it works on a copy and the caller's text stays as it is.
    std::string copy = text;
    return KmpFile(copy);
}

bool CommonManager::Filter(const std::string& content, std::string& result, int32_t filter_deep,
                           bool check_only, bool bTrim, const std::string& replace_str) {
    if (s_patch.IsPatched(kFilter)) [[unlikely]] {
        bool ok = false;
        s_patch.Query(kFilter, std::tie(ok, result), this, content, filter_deep, check_only, bTrim,
                      replace_str);
        return ok;
    }
    std::u16string text = TextEncoding::Utf8ToUtf16(content);
    if (bTrim) text = Trim16(text);
    // Set before any return below, so the caller gets the trimmed text even if nothing matches or
    // check_only ends the search early.
    result = TextEncoding::Utf16ToUtf8(text);
    if (vecUndueStringList.empty()) return false;
    const std::u16string rep = TextEncoding::Utf8ToUtf16(replace_str);
    bool any = false;
    for (const std::string& w8 : vecUndueStringList) {
        std::u16string w = TextEncoding::Utf8ToUtf16(w8);
        // Takes the replacement text out of the word, so with "*" the entry "b*d" is searched as
        // "bd". The check for an empty rep is needed because find would succeed for ever on an
        // empty string.
        if (!rep.empty())
            for (size_t at; (at = w.find(rep)) != std::u16string::npos;) w.erase(at, rep.size());
        if (w.empty()) continue;
        // A replacement that itself spells the word would match for ever; stop after the text
        // could hold no more matches.
        const size_t rounds = text.size() + 1;
        for (size_t guard = 0; guard < rounds; ++guard) {
            size_t first = 0, prev = 0;
            bool ok = true;
            for (size_t k = 0; k < w.size(); ++k) {
                size_t from = k == 0 ? 0 : prev + 1;
                size_t pos = std::u16string::npos;
                for (size_t i = from; i < text.size(); ++i)
                    if (Fold(text[i]) == Fold(w[k])) {
                        pos = i;
                        break;
                    }
                // Allows up to filter_deep other characters between two letters. With 1, "b-a-d"
                // matches "bad" (distance 2), but "b--ad" does not (distance 3).
                if (pos == std::u16string::npos ||
                    (k > 0 && pos - prev > static_cast<size_t>(filter_deep) + 1)) {
                    ok = false;
                    break;
                }
                if (k == 0) first = pos;
                prev = pos;
            }
            if (!ok) break;
            if (check_only) return true;
            std::u16string masked;
            // Writes the replacement once for each unit of the span, gaps included: "b-a-d" with
            // "*" becomes five stars, and an empty replacement removes the span.
            for (size_t i = first; i <= prev; ++i) masked += rep;
            text.replace(first, prev - first + 1, masked);
            any = true;
        }
    }
    result = TextEncoding::Utf16ToUtf8(text);
    return any;
}
