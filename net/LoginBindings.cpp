/*
 * Publishes the login, role, lobby, match and HTTP managers to Lua. Register hands Bind to LuaEnv
 * as an initialiser, and Bind then describes each class to the environment it is given: an
 * Instance accessor plus small lambdas that forward to the manager's own methods. The quoted names
 * are what scripts look up, so a C++ method can be renamed freely while its string must stay. The
 * wrappers hold no state of their own, so script calls act directly on the shared managers.
 */
#include "net/LoginBindings.h"

#include <string>
#include <vector>

#include "battle/BattleBindings.h"
#include "core/TrieFilter.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/CommonRoleManager.h"
#include "net/HttpRequestManager.h"
#include "net/LobbyManager.h"
#include "net/LoginManager.h"
#include "net/LoginRecordBindings.h"
#include "net/MatchManager.h"

namespace LoginBindings {

// Must run against an environment before its scripts use these names. Each one-letter alias only
// shortens the block that follows it, and a lambda without a return statement gives the script no
// result, whatever the manager method may return.
void Bind(LuaEnv& env) {
    using C = CharacterManager;
    // SetRoleID, GetRoleID, SetRoleName and GetRoleName call static functions, so their lambdas
    // take the object and ignore it. Scripts can therefore call them through the instance like the
    // other methods. playerLV is bound as a plain field, so access to it does not go through a
    // method of the manager.
    LuaClass<C>(env, "Saroq.CharacterManager")
        .Static("Instance", [] { return C::Instance(); })
        .Method("StartUp", [](C& c) { c.StartUp(); })
        .Method("SetUserName", [](C& c, const std::string& n, const std::string& p) { c.SetUserName(n, p); })
        .Method("GetUserName", [](C& c) { return c.GetUserName(); })
        .Method("GetThridLoginParam", [](C& c) { return c.GetThridLoginParam(); })
        .Method("SetRoleID", [](C&, uint32_t v) { C::SetRoleID(v); })
        .Method("GetRoleID", [](C&) { return C::GetRoleID(); })
        .Method("SetAccountID", [](C& c, uint32_t v) { c.SetAccountID(v); })
        .Method("GetAccountId", [](C& c) { return c.GetAccountId(); })
        .Method("SetGameGUID", [](C& c, uint32_t v) { c.SetGameGUID(v); })
        .Method("GetGameGUID", [](C& c) { return c.GetGameGUID(); })
        .Method("SetRoleSlot", [](C& c, uint32_t v) { c.SetRoleSlot(v); })
        .Method("GetRoleSlot", [](C& c) { return c.GetRoleSlot(); })
        .Method("SetRegistTime", [](C& c, uint32_t v) { c.SetRegistTime(v); })
        .Method("GetRegistTime", [](C& c) { return c.GetRegistTime(); })
        .Method("SetGoSwitch", [](C& c, bool v) { c.SetGoSwitch(v); })
        .Method("GetGoSwitch", [](C& c) { return c.GetGoSwitch(); })
        .Method("SetAttackTime", [](C& c, int32_t v) { c.SetAttackTime(v); })
        .Method("SetClientTime", [](C& c, uint64_t v) { c.SetClientTime(v); })
        .Method("GetClientTime", [](C& c) { return c.GetClientTime(); })
        .Method("SetServerTime", [](C& c, uint64_t v) { c.SetServerTime(v); })
        .Method("GetServerTime", [](C& c) { return c.GetServerTime(); })
        .Method("GetRoleName", [](C&) { return C::GetRoleName(); })
        .Method("SetRoleName", [](C&, const std::string& n) { C::SetRoleName(n); })
        .Method("GetServerTimeByClientTime", [](C& c) { return c.GetServerTimeByClientTime(); })
        .Method("GetGameFrameTime", [](C& c) { return c.GetGameFrameTime(); })
        .Method("SenSyncServerTime", [](C& c) { c.SenSyncServerTime(); })
        .Method("InitExploit", [](C& c, int32_t e, int32_t l) { c.InitExploit(e, l); })
        .Method("OnUpdateAccountData", [](C& c, int32_t e, int32_t l) { c.OnUpdateAccountData(e, l); })
        .Method("GetSkillByHero",
                [](C& c, int32_t hero) {
                    // The manager answers with a pointer that is null when it has no skills for
                    // the hero.
                    const auto* s = c.GetSkillByHero(hero);
                    // Null becomes an empty list, so the script can loop over the result without a
                    // check. Otherwise the elements are copied into a new vector, and changes to
                    // that copy do not reach the manager's own data.
                    return s ? std::vector<int32_t>(s->begin(), s->end()) : std::vector<int32_t>();
                })
        .Method("ResetData", [](C& c) { c.ResetData(); })
        .Method("OnNotifyPoint", [](C& c, uint32_t v) { c.OnNotifyPoint(v); })
        .Method("OnNotifySpirit", [](C& c, uint32_t v) { c.OnNotifySpirit(v); })
        .Method("OnNotifySpiritMax", [](C& c, uint32_t v) { c.OnNotifySpiritMax(v); })
        .Method("OnNotifyElo", [](C& c, int32_t v) { c.OnNotifyElo(v); })
        .Method("OnNotifyGuild", [](C& c, uint32_t v) { c.OnNotifyGuild(v); })
        .Method("UpdateSkillPoint", [](C& c, int32_t v) { c.UpdateSkillPoint(v); })
        .Field("playerLV", &C::playerLV);
    // The password is write-only for the scripts: there is no reader of it in the bindings.

    using L = LoginManager;
    // The three m_ members are exposed for reading only, so scripts can look at the character's id
    // and name and the world id but have to leave changing them to native code. ConnectGateServer
    // reports nothing back through its return.
    LuaClass<L>(env, "Saroq.LoginManager")
        .Static("Instance", [] { return L::Instance(); })
        .Method("StartUp", [](L& l) { l.StartUp(); })
        .Method("ConnectGateServer", [](L& l, const std::string& ip, int32_t port,
                                        int32_t world) { l.ConnectGateServer(ip, port, world); })
        .Method("NeedCreateRoleInfo", [](L& l, const std::string& n) { l.NeedCreateRoleInfo(n); })
        .Method("GetRandomRoleName", [](L& l) { return l.GetRandomRoleName(); })
        .Method("GetIP", [](L& l) { return l.GetIP(); })
        .Method("GetUserSource", [](L& l) { return l.GetUserSource(); })
        .Method("GetAccountID", [](L& l) { return l.GetAccountID(); })
        .Method("GetGameGUID", [](L& l) { return l.GetGameGUID(); })
        .Method("GetMacAddress", [](L& l) { return l.GetMacAddress(); })
        .ReadOnlyField("m_characterid", &L::m_characterid)
        .ReadOnlyField("m_charactername", &L::m_charactername)
        .ReadOnlyField("m_worldguid", &L::m_worldguid);

    using M = CommonManager;
    // receivPingTime is an atomic, so it is bound through load and store functions instead of by
    // its address like the heartbeat intervals. _triefilter gets a reader only, which hands out
    // the address of the manager's own trie, so scripts work on the same object and cannot put
    // another in its place. Filter takes its result argument last here but second in the C++
    // method, so the lambda reorders the arguments.
    LuaClass<M>(env, "Saroq.CommonManager")
        .Static("Instance", [] { return M::Instance(); })
        .StaticField("HEARTBEAT_HIGH_LEVEL_INTERVAL", &M::HEARTBEAT_HIGH_LEVEL_INTERVAL)
        .StaticField("HEARTBEAT_MID_LEVEL_INTERVAL", &M::HEARTBEAT_MID_LEVEL_INTERVAL)
        .StaticProperty(
            "receivPingTime", [] { return M::receivPingTime.load(); },
            [](uint32_t v) { M::receivPingTime.store(v); })
        // The scripts' own masked-word trie (the class is bound with the core helpers).
        .StaticProperty("_triefilter", [] { return &M::_triefilter(); })
        .Method("SetIsPingConnect", [](M& m, bool v) { m.SetIsPingConnect(v); })
        .Method("GetPing", [](M& m) { return m.GetPing(); })
        .Method("GetBattlePing", [](M& m) { return m.GetBattlePing(); })
        .Method("GetCurrentBattlePing", [](M& m) { return m.GetCurrentBattlePing(); })
        .Method("SetAttackType", [](M& m, bool v) { m.SetAttackType(v); })
        .Method("GetAttackType", [](M& m) { return m.GetAttackType(); })
        .Method("LoadUndueString", [](M& m, const std::string& n) { m.LoadUndueString(n); })
        .Method("ReplaceFile",
                [](M& m, const std::string& in, std::string& out) {
                    // ReplaceFile is given a single string, so the input is copied to the output
                    // first and the call works on that copy. The script's input stays as it was.
                    out = in;
                    // Returns the manager's answer next to the text in out, so both have to be
                    // kept when this lambda changes.
                    return m.ReplaceFile(out);
                })
        .Method("CheckHasMaskWord", [](M& m, const std::string& t) { return m.CheckHasMaskWord(t); })
        .Method("Filter",
                [](M& m, const std::string& content, int32_t deep, bool checkOnly, bool trim,
                   const std::string& rep,
                   std::string& result) { return m.Filter(content, result, deep, checkOnly, trim, rep); })
        .Field("isCheckPingPangConnect", &M::isCheckPingPangConnect)
        .Field("bReceivePing", &M::bReceivePing);

    using R = CommonRoleManager;
    // Only the cooldown value and StartUp are offered to scripts. The value is a signed 32-bit
    // integer and is passed on without a range check here.
    LuaClass<R>(env, "Saroq.CommonRoleManager")
        .Static("Instance", [] { return R::Instance(); })
        .Method("StartUp", [](R& r) { r.StartUp(); })
        .Method("SetColdDownMinus", [](R& r, int32_t v) { r.SetColdDownMinus(v); })
        .Method("GetColdDownMinus", [](R& r) { return r.GetColdDownMinus(); });

    using T = MatchManager;
    // These calls take no arguments and return nothing, so a script learns the outcome of a
    // connect, link or time request by other means than the return value.
    LuaClass<T>(env, "Saroq.MatchManager")
        .Static("Instance", [] { return T::Instance(); })
        .Method("StartUp", [](T& t) { t.StartUp(); })
        .Method("ConnectServer", [](T& t) { t.ConnectServer(); })
        .Method("ReqLinkBattleServer", [](T& t) { t.ReqLinkBattleServer(); })
        .Method("ReqSyncTime", [](T& t) { t.ReqSyncTime(); });

    using B = LobbyManager;
    // Bound through the methods and not as a field on b_lobbyState, because SetLobbyState and
    // GetLobbyState first pass through their patch slots. Direct access to the flag would bypass a
    // patch installed there.
    LuaClass<B>(env, "Saroq.LobbyManager")
        .Static("Instance", [] { return B::Instance(); })
        .Method("SetLobbyState", [](B& b, bool v) { b.SetLobbyState(v); })
        .Method("GetLobbyState", [](B& b) { return b.GetLobbyState(); });

    // The remaining classes describe themselves in their own Bind functions. They receive the same
    // environment, so one run of this function covers them as well.
    HttpRequestManager::Bind(env);
    LoginRecordBindings::Bind(env);
    BattleBindings::Bind(env);
}

// Can be called repeatedly: the first call adds the initialiser and later ones return at once,
// which keeps Bind from being added twice. It touches no Lua environment itself.
void Register() {
    // A plain bool that lives as long as the process and is never cleared, so the function expects
    // its calls from one thread at a time.
    static bool done = false;
    if (done) return;
    done = true;
    // The lambda captures nothing and works on the environment passed to it, so it depends on no
    // object that might be gone by the time it runs.
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace LoginBindings
