/*
 * Exposes the socket manager to Lua as a table of small lambdas, each of which converts script
 * values to the native types and forwards the call. Registration is split in two: Register queues
 * the binding step once per process, and Bind then fills the environment it is handed. A script
 * builds a message by taking an id from CreateMsgId, filling the buffer through the setters that
 * take this id, and passing the same id to one of the send functions. The lambdas hold no state,
 * so everything that lasts between calls lives in the manager.
 */
#include "net/NetBindings.h"

#include <string>
#include <vector>

#include "lua/LuaClass.h"
#include "net/ByteStreamBuff_Extension.h"
#include "net/GameSocketManager.h"

namespace NetBindings {

// Works on the given environment alone and has no guard of its own, so a further environment needs
// its own call.
void Bind(LuaEnv& env) {
    ByteStreamBuff_Extension::Init(env);

    using G = Saroq::GameSocketManager;
    // Static entries need no object, while Method and Field entries work on the manager that a
    // script gets from Instance. The integer setters take a wider or signed script number and cast
    // it, which keeps the low bits and reports nothing: 300 as a byte becomes 44, 70000 as an
    // unsigned short becomes 4464, 40000 as a short becomes -25536, and -1 as an unsigned int
    // becomes 4294967295. Scripts must therefore keep values in range themselves. For unsigned
    // 64-bit values the cast is useful, as the upper half of the range can be passed as negative
    // numbers.
    LuaClass<G>(env, "Saroq.GameSocketManager")
        .Static("Instance", [] { return G::Instance(); })
        .Static("CreateMsgId", [] { return G::CreateMsgId(); })
        .Static("IsMsgDirContainsKey", [](uint32_t id) { return G::IsMsgDirContainsKey(id); })
        .Static("SetStreamBuffMsgHeaderById",
                [](uint32_t id, int type) { G::SetStreamBuffMsgHeaderById(id, type); })
        .Static("SetStreamBuffIDById", [](uint32_t id, uint32_t v) { G::SetStreamBuffIDById(id, v); })
        .Static(
            "SetStreamBuffByteById",
            [](uint32_t id, int code, int v) { G::SetStreamBuffByteById(id, code, static_cast<uint8_t>(v)); })
        .Static("SetStreamBuffUShortById",
                [](uint32_t id, int v) { G::SetStreamBuffUShortById(id, static_cast<uint16_t>(v)); })
        .Static("SetStreamBuffShortById",
                [](uint32_t id, int v) { G::SetStreamBuffShortById(id, static_cast<int16_t>(v)); })
        .Static("SetStreamBuffUIntById",
                [](uint32_t id, int64_t v) { G::SetStreamBuffUIntById(id, static_cast<uint32_t>(v)); })
        .Static("SetStreamBuffIntById",
                [](uint32_t id, int64_t v) { G::SetStreamBuffIntById(id, static_cast<int32_t>(v)); })
        .Static("SetStreamBuffULongById",
                [](uint32_t id, int64_t v) { G::SetStreamBuffULongById(id, static_cast<uint64_t>(v)); })
        .Static("SetStreamBuffLongById", [](uint32_t id, int64_t v) { G::SetStreamBuffLongById(id, v); })
        .Static("SetStreamBuffFloatById", [](uint32_t id, float v) { G::SetStreamBuffFloatById(id, v); })
        .Static("SetStreamBuffStringById",
                [](uint32_t id, const std::string& text, int length) {
                    // The length must not be negative, since the cast would turn -1 into
                    // 4294967295.
                    G::SetStreamBuffStringById(id, text, static_cast<uint32_t>(length));
                })
        .Static("SetStreamBuffGB2312StringById",
                [](uint32_t id, const std::string& text, int length) {
                    // The same rule for the length holds here.
                    G::SetStreamBuffGB2312StringById(id, text, static_cast<uint32_t>(length));
                })
        .Static("SetStreamBuffBytesById",
                [](uint32_t id, const std::string& bytes) {
                    // Copying by iterators takes the string's full size, so zero bytes inside the
                    // data do not end it. A char with a negative value keeps its bits, for example
                    // -1 becomes 255.
                    G::SetStreamBuffBytesById(id, Bytes(bytes.begin(), bytes.end()));
                })
        .Static("SendMsgIdToGate", [](uint32_t id) { G::SendMsgIdToGate(id); })
        .Static("SendMsgIdToBattle", [](uint32_t id) { G::SendMsgIdToBattle(id); })
        .Static("SendMsgIdForNet", [](uint32_t id) { G::SendMsgIdForNet(id); })
        .Static("RecoderSocketConnectFaile", [](int index) { G::RecoderSocketConnectFaile(index); })
        .Static("ConnectGameServerFaile", [] { G::ConnectGameServerFaile(); })
        .Method("AddLuaSocketID", [](G& g, const std::vector<int>& ids,
                                     const std::vector<int>& id2s) { g.AddLuaSocketID(&ids, &id2s); })
        .Method("IsNeedHandleMessageToLua", [](G& g, int type) { return g.IsNeedHandleMessageToLua(type); })
        .Method("IsNeedHandleMessageToLua2", [](G& g, int type) { return g.IsNeedHandleMessageToLua2(type); })
        .Method("StartReconnetSocket", [](G& g, int index) { g.StartReconnetSocket(index); })
        .Method("RecoderSocketConnectInfo", [](G& g, int index) { g.RecoderSocketConnectInfo(index); })
        .Method("ReconnectEndCallBack", [](G& g, bool ok, int index) { g.ReconnectEndCallBack(ok, index); })
        .Method("CheckServerFail", [](G& g) { g.CheckServerFail(); })
        .Method("ReturnToLogin", [](G& g, int index) { g.ReturnToLogin(index); })
        .Method("ClearReconnectData", [](G& g) { g.ClearReconnectData(); })
        .Method("ResetReconnectData", [](G& g) { g.ResetReconnectData(); })
        .Method("Disconnect", [](G& g) { g.Disconnect(); })
        .Method("SetSocketType", [](G& g, int index, int type) { g.SetSocketType(index, type); })
        .Method("SetBattleAutoConnect", [](G& g, bool v) { g.SetBattleAutoConnect(v); })
        .Method("GetBattleAutoConnect", [](G& g) { return g.GetBattleAutoConnect(); })
        .Method("SetMaxReconnectCount",
                [](G& g, int count) { g.SetMaxReconnectCount(static_cast<uint32_t>(count)); })
        .Method("SetReConnectInterval", [](G& g, float ms) { g.SetReConnectInterval(ms); })
        .Method("CloseSocket", [](G& g, int index) { g.CloseSocket(index); })
        .Method("CloseAllSocket", [](G& g) { g.CloseAllSocket(); })
        .Method("CheckScoketIsClose", [](G& g, int index) { return g.CheckScoketIsClose(index); })
        .Method("GetSocketType", [](G& g, int index) { return g.GetSocketType(index); })
        .Field("bSocketFail", &G::bSocketFail)
        .Field("serverIndex", &G::serverIndex)
        .Field("isReconnect", &G::isReconnect)
        .Field("bAutoReconnect", &G::bAutoReconnect)
        .Field("m_fReConnectInterval", &G::m_fReConnectInterval);
}

// Must run before the environments that are to get these bindings are initialised.
void Register() {
    // One flag for the whole process, not one per environment. It is tested and set without a
    // lock, so calls must not overlap.
    static bool done = false;
    if (done) return;
    done = true;
    // The lambda captures nothing, so it can be kept and run long after this function has
    // returned.
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace NetBindings
