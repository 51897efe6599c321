#pragma once
// A second way in for binary messages beside the sockets: a component that, while `isStart` is
// set, polls a native shared-memory message library on each fixed step and hands every message
// to an ordered chain of handlers, and a debug component that can hold the chain back. Nothing in
// the system switches it on; the native library is reached through NativeFeed, whose entry
// points are empty (no library) until someone installs them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/SystemSingleton.h"
#include "engine/Component.h"
#include "net/NetBytes.h"

// The four entry points of the native "FileMapping" library.
struct NativeFeed {
    static inline int32_t (*InitFileMapping)() = nullptr;
    static inline uint32_t (*HaveRecvMsg)() = nullptr;
    static inline bool (*RecvMsg)(uint32_t size, uint8_t* buffer) = nullptr;
    static inline bool (*PushMsg)(uint32_t size, const uint8_t* buffer) = nullptr;
};

class MsgHandler {
public:
    virtual ~MsgHandler() = default;
    // True when the handler took the message.
    virtual bool ProcessMsg(uint32_t len, const Bytes& msg) = 0;
};

class MsgProcesser : public Singleton<MsgProcesser> {
public:
    // A negative order appends; otherwise the handler is inserted at that position (clamped to
    // the end of the chain).
    void RegisterHandle(MsgHandler* handler, int32_t order);
    bool ProcessMsg(uint32_t len, const Bytes& buffer);

    std::vector<MsgHandler*> _handlers;
    bool forbid = false;

private:
    friend class Singleton<MsgProcesser>;
    MsgProcesser() = default;
};

class NetWorkDll : public Behaviour {
public:
    std::string_view typeName() const override { return "NetWorkDll"; }
    void onFixedStep() override;
    // Every UTF-16 unit as "\u" + high byte + low byte in two-digit upper-case hexadecimal.
    static std::string StringToUnicode(const std::string& text);

    bool isStart = false;
    int32_t updateNum = 0;
    int32_t msgNum = 0;
    std::string succ = "succ";
    std::string fail = "fail";
    bool result = true;
    std::string lastMsg;
    bool isLog = false;
};

class DebugCommandProcess : public SystemSingleton<DebugCommandProcess> {
public:
    std::string_view typeName() const override { return "DebugCommandProcess"; }
    void onStarted() override { SetReadyToUse(preinit()); }
    void onDestroyed() override { SetReadyToUse(false); }
    void StopMessage() { MsgProcesser::Instance()->forbid = true; }
    void RecvMessage() { MsgProcesser::Instance()->forbid = false; }
    bool preinit() { return true; }
};
