// A group of toggles built at run time from one template ("Toggle_" + number): exactly one is
// current, the opening tweens of the copies are staggered, the current one is selected when they
// finish, and a click sound plays on every selection that moves from one toggle to another. Main
// thread only; configured by the screen template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class SceneObject;
class Toggle;
class Transform;
class Tweener;
namespace Saroq {
class UIElementContainer;
}

class UIToggleParent : public Behaviour {
    ENGINE_COMPONENT(UIToggleParent)
    ENGINE_CLONEABLE(UIToggleParent)
public:
    int toggleNum = 0;
    WeakRef<Transform> toggleTemplate;
    bool isPlayTween = false;
    float tweenStart = 0.0f;
    float tweenDuration = 0.0f;
    bool isInitInAwake = true;
    std::string _eventname = "event:/re_ui/ui_click_3";

    UIToggleParent() = default;
    // A copy keeps the settings; its group is built when it is created.
    UIToggleParent(const UIToggleParent& o);
    ~UIToggleParent() override;

    Toggle* firstToggle() const;
    int curToggleType() const { return curToggleType_; }
    bool bPlaySelectSound() const { return bPlaySelectSound_; }

    void Init();
    std::vector<Saroq::UIElementContainer*> GetContainer() const;
    // Null (empty) unless the tweens are staggered.
    std::vector<std::vector<Tweener*>> GetTweenList() const;
    const std::vector<WeakRef<SceneObject>>& ToggleObjList() const { return toggleObjList_; }
    void SetTweenStart(int toggleIndex);
    void SetTweenStart();
    void SetTweenFakeOpen();
    void PlayClickSound(bool bState);

    void onCreated() override;
    void onDestroyed() override;
    void remapReferences(const CloneMap& map) override;

private:
    Toggle* toggleAt(int index) const;
    void onSelect(int n, bool isOn);
    void onTweenFinished();

    WeakRef<Toggle> firstToggle_;
    int curToggleType_ = -1;
    std::vector<WeakRef<Saroq::UIElementContainer>> container_;
    std::vector<std::vector<WeakRef<Tweener>>> tweenList_;
    std::vector<WeakRef<SceneObject>> toggleObjList_;
    // (toggle, listener id) of every selection handler, removed with the group.
    std::vector<std::pair<WeakRef<Toggle>, uint64_t>> listeners_;
    bool bPlaySelectSound_ = false;
};
