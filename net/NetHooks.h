#pragma once
// Calls from the connections into parts that are built on top of them (the battle link request,
// the replay recorder, the decoders of protocol-buffers bodies). Each is installed by its owner
// on the main thread, at start-up or at any later time, and read on the I/O and receive threads:
// every hook is swapped and read atomically, and a call works on the hook as it was when the
// call began. An empty hook does nothing (a call gives the value-initialised result).
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "net/sSocketData.h"

class ReadSteamBuff;

template <class Signature>
class NetHook;

template <class R, class... A>
class NetHook<R(A...)> {
public:
    using Function = std::function<R(A...)>;

    NetHook() = default;
    NetHook(const NetHook& other) : fn_(other.Load()) {}
    NetHook& operator=(const NetHook& other) {
        Store(other.Load());
        return *this;
    }
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, NetHook> &&
             std::is_constructible_v<Function, F>) NetHook&
    operator=(F&& f) {
        Function fn(std::forward<F>(f));
        Store(fn ? std::make_shared<const Function>(std::move(fn)) : nullptr);
        return *this;
    }
    NetHook& operator=(std::nullptr_t) {
        Store(nullptr);
        return *this;
    }

    explicit operator bool() const { return Load() != nullptr; }
    R operator()(A... args) const {
        std::shared_ptr<const Function> fn = Load();
        if (!fn) return R();
        return (*fn)(std::forward<A>(args)...);
    }

private:
    // A plain lock around the pointer swap: cheap next to a frame, and exact under the thread
    // checker (the library's atomic shared pointer is not).
    std::shared_ptr<const Function> Load() const {
        std::lock_guard<std::mutex> lock(m_);
        return fn_;
    }
    void Store(std::shared_ptr<const Function> fn) {
        std::lock_guard<std::mutex> lock(m_);
        fn_.swap(fn);  // the old function is released outside the lock
    }

    mutable std::mutex m_;
    std::shared_ptr<const Function> fn_;
};

struct NetHooks {
    // Sends the battle link request once the battle socket has reconnected (connect thread).
    static inline NetHook<void()> ReqLinkBattleServer;
    // Replay recorder, called on the battle receive thread for every cut frame.
    static inline NetHook<bool(int type)> CheckMsgIDIsValid;
    static inline NetHook<void(const sSocketData&)> RecodeGameStateMassage;
    // Reads the wrapper record of a skill reply (11005, 11042), status notice (11007) or skill
    // pre-fire (11033) from the body and returns its decoded protocol-buffers record.
    static inline NetHook<std::shared_ptr<google::protobuf::MessageLite>(int type, ReadSteamBuff&)>
        DecodeBattleProto;
};
