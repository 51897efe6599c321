#pragma once
// A component base with a ready flag, an optional keep-across-scene-loads setting and timed
// condition polling.
#include <functional>
#include <string>

#include "core/BehaviourBase.h"
#include "engine/Routine.h"
#include "engine/Time.h"

class SystemBase : public BehaviourBase {
public:
    using CheckConditionDelegate = std::function<bool()>;
    template <class T>
    using CheckConditionDelegate1 = std::function<bool(T)>;
    template <class T1, class T2>
    using CheckConditionDelegate2 = std::function<bool(T1, T2)>;
    using ConditionAction = std::function<void(bool)>;

    virtual bool ReadyToUse() const { return _readyToUse; }
    virtual void SetReadyToUse(bool value) {
        if (_readyToUse != value) _readyToUse = value;
    }

    // A component set up to survive scene loads (for example in a template) keeps its object.
    void onCreated() override {
        if (_dontDestroyOnLoad) sceneObject()->setKeepAcrossLoads(true);
    }
    // Every system supplies its own destruction hook.
    void onDestroyed() override = 0;
    virtual void OnLanguageChanged(const std::string& language) {}

    // Polls the condition once per frame on a routine of this component: action(true) as soon as
    // it holds, action(false) on the first step after more than timeOut seconds of scaled game
    // time. The first step runs at once, so a condition already true is answered before the call
    // returns. A negative timeOut fails on the first step without testing the condition.
    RoutineHandle CheckConditionForAction(CheckConditionDelegate checkCondition, ConditionAction action,
                                          float timeOut) {
        return Routines::start(
            this, CoroutineCheckConditionForAction(std::move(checkCondition), std::move(action), timeOut));
    }
    template <class T>
    RoutineHandle CheckConditionForAction(T obj, CheckConditionDelegate1<T> checkCondition,
                                          ConditionAction action, float timeOut) {
        return Routines::start(this,
                               CoroutineCheckConditionForAction(std::move(obj), std::move(checkCondition),
                                                                std::move(action), timeOut));
    }
    template <class T1, class T2>
    RoutineHandle CheckConditionForAction(T1 obj1, T2 obj2, CheckConditionDelegate2<T1, T2> checkCondition,
                                          ConditionAction action, float timeOut) {
        return Routines::start(
            this, CoroutineCheckConditionForAction(std::move(obj1), std::move(obj2),
                                                   std::move(checkCondition), std::move(action), timeOut));
    }

    // The polling routines, built without being started.
    static Routine CoroutineCheckConditionForAction(CheckConditionDelegate checkCondition,
                                                    ConditionAction action, float timeOut) {
        return Poll([checkCondition = std::move(checkCondition)] { return checkCondition(); },
                    std::move(action), timeOut);
    }
    template <class T>
    static Routine CoroutineCheckConditionForAction(T obj, CheckConditionDelegate1<T> checkCondition,
                                                    ConditionAction action, float timeOut) {
        return Poll([obj = std::move(obj),
                     checkCondition = std::move(checkCondition)] { return checkCondition(obj); },
                    std::move(action), timeOut);
    }
    template <class T1, class T2>
    static Routine CoroutineCheckConditionForAction(T1 obj1, T2 obj2,
                                                    CheckConditionDelegate2<T1, T2> checkCondition,
                                                    ConditionAction action, float timeOut) {
        return Poll([obj1 = std::move(obj1), obj2 = std::move(obj2),
                     checkCondition = std::move(checkCondition)] { return checkCondition(obj1, obj2); },
                    std::move(action), timeOut);
    }

    bool _dontDestroyOnLoad = false;
    bool _readyToUse = false;

private:
    static Routine Poll(std::function<bool()> condition, ConditionAction action, float timeOut) {
        const float begin = Time::time();
        for (;;) {
            if (Time::time() - begin > timeOut) {
                if (action) action(false);
                co_return;
            }
            if (condition()) {
                if (action) action(true);
                co_return;
            }
            co_await Wait::nextFrame();
        }
    }
};
