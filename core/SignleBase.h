#pragma once
// Manager singleton created on first use (then Init), with a table of network message handlers
// bound to the message hub. T derives from SignleBase<T>.
//
// StartUp runs the start-up work (OnStartUp) and the message registration (addObsever) once per
// instance. Every handler registered through AddMsg is bound on both sockets (gate 0 and
// battle 1), whatever indices the caller names, so a message reaches its handler on either
// socket (replays re-post gate and battle messages on the battle socket).
//
// Lifetime as in Singleton<T>: a destroyed instance is deleted at the next Destroy of its class;
// instances alive at exit are not destroyed. Main thread only (checked in debug builds); another
// thread reaches a manager only through ExistingInstance, for members safe off the main thread.
#include <type_traits>

#include "engine/MainThread.h"
#include "net/MsgOperator.h"

template <class T>
class SignleBase {
public:
    virtual ~SignleBase() = default;

    static T* Instance() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        if (_instance == nullptr) {
            _instance = new T();
            _instance->Init();
        }
        return _instance;
    }
    // Whether an instance exists, without creating one.
    static bool HasInstance() { return _instance != nullptr; }
    // For another thread: the instance the main thread made, or null; never makes one.
    static T* ExistingInstance() { return _instance; }

    void StartUp() {
        if (IsInitStartUp) return;
        IsInitStartUp = true;
        OnStartUp();
        addObsever();
    }

    virtual void Init() {}
    virtual void Destroy() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        removeObserver();
        if (_instance == this) {
            delete _retired;
            _retired = _instance;
            _instance = nullptr;
        }
    }
    // A second handler for a type throws std::invalid_argument (ending the registering call).
    virtual void AddMsg(int _type, Callback_NetMessage_Handle _callback, int _processerindex,
                        int _processerindex2) {
        msgOperator.AddMsg(_type, std::move(_callback), 0, 1);
    }
    // The message-type enumeration form.
    template <class E>
    requires std::is_enum_v<E>
    void AddMsg(E _type, Callback_NetMessage_Handle _callback, int _processerindex, int _processerindex2) {
        AddMsg(static_cast<int>(_type), std::move(_callback), _processerindex, _processerindex2);
    }
    virtual void Bind() { msgOperator.Bind(); }
    virtual void UnBind() { msgOperator.UnBind(); }
    virtual void Clear() { msgOperator.Clear(); }
    // Registers the handlers with AddMsg, then calls Bind() once at the end.
    virtual void addObsever() {}
    virtual void removeObserver() {
        UnBind();
        Clear();
    }
    virtual void OnStartUp() {}
    virtual void Update(float deltatime) { OnUpdate(deltatime); }
    virtual void OnUpdate(float deltatime) {}
    virtual void LateUpdate(float deltatime) { OnLateUpdate(deltatime); }
    virtual void OnLateUpdate(float deltatime) {}
    virtual void OnApplicationQuit() {}

    MsgOperator msgOperator = MsgOperator::CreateMsgOperator();
    bool IsInitStartUp = false;

protected:
    SignleBase() = default;
    SignleBase(const SignleBase&) = delete;
    SignleBase& operator=(const SignleBase&) = delete;

    static inline T* _instance = nullptr;

private:
    static inline T* _retired = nullptr;
};
