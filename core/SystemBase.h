#pragma once
// A component base with a ready flag, an optional keep-across-scene-loads setting and timed
// condition polling.
#include <functional>
#include <string>

#include "core/BehaviourBase.h"

class SystemBase : public BehaviourBase {
public:
    using CheckConditionDelegate = std::function<bool()>;
    template <class T>
    using CheckConditionDelegate1 = std::function<bool(T)>;
    template <class T1, class T2>
    using CheckConditionDelegate2 = std::function<bool(T1, T2)>;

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

    bool _dontDestroyOnLoad = false;
    bool _readyToUse = false;
};
