// On/off controls and the groups that keep at most (or exactly) one of their toggles on. Value
// events fire synchronously, in the middle of the change that caused them, and may change other
// toggles of the same group (or the same toggle) again: each change is complete (the value set,
// the group told) before its listeners run. Main thread only.
#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/Selectable.h"

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
    ENGINE_COMPONENT(Toggle)
    ENGINE_CLONEABLE(Toggle)
public:
    Toggle() = default;
    Toggle(const Toggle& other);

    bool isOn() const { return isOn_; }
    // Switches and, when the value changed, runs the value listeners. In a group that does not
    // allow switching off, the last toggle on stays on. Turning one on turns the group's others off
    // (their listeners run first).
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    Signal<bool>& onValueChanged() { return onValueChanged_; }

    ToggleGroup* group() const { return group_.get(); }
    // Moves the toggle to another group (null: none). A toggle that is on turns the new group's
    // others off.
    void setGroup(ToggleGroup* group);

    // The mark shown while on: enabled when on, disabled when off.
    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* g);

    // A left click on an active, interactable toggle flips it.
    void onPointerClick(PointerEventData& data) override;
    void onEnabled() override;
    void onDisabled() override;
    void remapReferences(const CloneMap& map) override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showMark();

    bool isOn_ = false;
    WeakRef<ToggleGroup> group_;
    WeakRef<Graphic> graphic_;
    Signal<bool> onValueChanged_;
};

class ToggleGroup : public Behaviour {
    ENGINE_COMPONENT(ToggleGroup)
    ENGINE_CLONEABLE(ToggleGroup)
public:
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& other) : Behaviour(other), allowSwitchOff_(other.allowSwitchOff_) {}

    // Whether every toggle of the group may be off at once (false by default: one stays on).
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void setAllowSwitchOff(bool on) { allowSwitchOff_ = on; }

    // The live toggles that are members, in the order they joined.
    std::vector<Toggle*> toggles() const;
    std::vector<Toggle*> activeToggles() const;
    bool anyTogglesOn() const;
    // Turns every member off, even where switching off is not allowed.
    void setAllTogglesOff(bool notify = true);
    // Turns every member but toggle off (their value listeners run when notify).
    void notifyToggleOn(Toggle* toggle, bool notify = true);

    // Without switching off, a group whose members are all off turns its first one on.
    void ensureValidState();
    void onEnabled() override;

private:
    friend class Toggle;
    void add(Toggle* t);
    void remove(Toggle* t);

    bool allowSwitchOff_ = false;
    std::vector<WeakRef<Toggle>> members_;
};
