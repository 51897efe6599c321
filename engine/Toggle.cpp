/*
 * Switches toggles and lets their group enforce how many may be on. A change passes through
 * Toggle::set, which stores the value, consults the group, updates the mark and then runs
 * listeners; the group turns other members off through that same method. Enabled toggles join the
 * group's list and disabled ones leave it, so the group's rules count only listed toggles.
 */
#include "engine/Toggle.h"

#include <algorithm>

#include "engine/CloneMap.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/PointerEventData.h"
#include "engine/SceneObject.h"

// Listeners are not copied. The group reference is, but the copy enters the group's member list
// only later, when it is enabled.
Toggle::Toggle(const Toggle& other)
    : Selectable(other), isOn_(other.isOn_), group_(other.group_), graphic_(other.graphic_) {}

void Toggle::set(bool on, bool notify) {
    if (isOn_ == on) return;
    // Stored before the group is asked. If A is on and B is switched on, A's own set(false) then
    // finds B on and may go off; a toggle switching itself off no longer counts itself.
    isOn_ = on;
    ToggleGroup* g = group_.get();
    // An inactive toggle changes without the group's rules; onEnabled applies them when it comes
    // back.
    if (g && isActiveAndEnabled()) {
        if (isOn_) {
            // The others go off here, before this toggle's mark and listeners.
            g->notifyToggleOn(this, notify);
        } else if (!g->allowSwitchOff() && !g->anyTogglesOn()) {
            isOn_ = true;  // the group keeps one on: nothing changed
            return;
        }
    }
    showMark();
    if (notify) onValueChanged_.invoke(isOn_);
}

void Toggle::showMark() {
    if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = WeakRef<Graphic>(g);
    showMark();
}

void Toggle::setGroup(ToggleGroup* group) {
    ToggleGroup* old = group_.get();
    if (old == group) return;
    if (old) old->remove(this);
    group_ = WeakRef<ToggleGroup>(group);
    if (group && isActiveAndEnabled()) {
        group->add(this);
        if (isOn_) group->notifyToggleOn(this);
    }
}

void Toggle::onPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::onEnabled() {
    // Joining appends, so a toggle that was disabled and enabled again moves to the end of the
    // order. One that comes back on turns the other members off.
    if (ToggleGroup* g = group_.get()) {
        g->add(this);
        if (isOn_) g->notifyToggleOn(this);
    }
    showMark();
}

void Toggle::onDisabled() {
    Selectable::onDisabled();
    // group_ itself is kept, so that onEnabled can rejoin the same group.
    if (ToggleGroup* g = group_.get()) g->remove(this);
}

void Toggle::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    group_ = map.remap(group_);
    graphic_ = map.remap(graphic_);
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const WeakRef<Toggle>& t : members_)
        if (Toggle* p = t.get()) out.push_back(p);
    return out;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

bool ToggleGroup::anyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    const bool allowed = allowSwitchOff_;
    allowSwitchOff_ = true;  // so that the last one may go off too
    for (Toggle* t : toggles()) t->set(false, notify);
    allowSwitchOff_ = allowed;
}

void ToggleGroup::notifyToggleOn(Toggle* toggle, bool notify) {
    // A snapshot: listeners may move toggles between groups while this runs.
    const std::vector<WeakRef<Toggle>> members = members_;
    for (const WeakRef<Toggle>& ref : members) {
        Toggle* t = ref.get();
        // An earlier listener in this loop may have destroyed a member or moved it to another
        // group; such entries are skipped.
        if (!t || t == toggle || t->group() != this) continue;
        t->set(false, notify);
    }
}

void ToggleGroup::ensureValidState() {
    std::vector<Toggle*> on = activeToggles();
    if (!allowSwitchOff_ && on.empty()) {
        std::vector<Toggle*> all = toggles();
        if (!all.empty()) all.front()->setIsOn(true);
        return;
    }
    // Several may be on, for example after joining while off-group rules applied; the earliest
    // member wins.
    if (on.size() > 1) notifyToggleOn(on.front());
}

void ToggleGroup::onEnabled() {
    ensureValidState();
}

void ToggleGroup::add(Toggle* t) {
    for (const WeakRef<Toggle>& m : members_)
        if (m.get() == t) return;
    // Expired references are swept out on joining and leaving, so the list does not grow with
    // destroyed toggles.
    std::erase_if(members_, [](const WeakRef<Toggle>& m) { return !m.get(); });
    members_.emplace_back(t);
}

void ToggleGroup::remove(Toggle* t) {
    std::erase_if(members_, [t](const WeakRef<Toggle>& m) { return !m.get() || m.get() == t; });
}
