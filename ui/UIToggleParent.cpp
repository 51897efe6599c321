/*
 * Copies the template toggleNum times and keeps one of the copies selected. Init wires each copy's
 * first toggle to onSelect and, with isPlayTween set, its last tweener to onTweenFinished, which
 * switches the current toggle on. curToggleType_ is the state these share: it holds a position in
 * container_, or -1 for no selection. Several methods set it to -1 for a moment so that onSelect
 * lets a toggle go off instead of switching it back on. The SetTweenStart and SetTweenFakeOpen
 * calls need a group that Init has already built.
 */
#include "ui/UIToggleParent.h"

#include "core/Logger.h"
#include "engine/CloneMap.h"
#include "engine/Graphic.h"
#include "engine/SceneObject.h"
#include "engine/Toggle.h"
#include "kits/uitween/Tweener.h"
#include "ui/UIElementContainer.h"
#include "ui/UISoundEvent.h"

// The run-time lists stay empty in the copy. Were listeners_ copied too, destroying the copy would
// remove the handlers of the group it was copied from.
UIToggleParent::UIToggleParent(const UIToggleParent& o)
    : Behaviour(o),
      toggleNum(o.toggleNum),
      toggleTemplate(o.toggleTemplate),
      isPlayTween(o.isPlayTween),
      tweenStart(o.tweenStart),
      tweenDuration(o.tweenDuration),
      isInitInAwake(o.isInitInAwake),
      _eventname(o._eventname) {}

UIToggleParent::~UIToggleParent() = default;

void UIToggleParent::remapReferences(const CloneMap& map) {
    toggleTemplate = map.remap(toggleTemplate);
}

void UIToggleParent::onCreated() {
    if (isInitInAwake) Init();
}

void UIToggleParent::onDestroyed() {
    // The toggles can be gone before the group, hence the null test. Those still alive lose their
    // handler here.
    for (auto& [toggle, id] : listeners_)
        if (Toggle* t = toggle.get()) t->onValueChanged().removeListener(id);
    listeners_.clear();
}

Toggle* UIToggleParent::firstToggle() const {
    return firstToggle_.get();
}

Toggle* UIToggleParent::toggleAt(int index) const {
    // The index is a position in container_, which differs from the number in the object's name
    // once a copy without a container has been skipped. An index of -1, for no selection, gives
    // null.
    if (index < 0 || static_cast<size_t>(index) >= container_.size()) return nullptr;
    Saroq::UIElementContainer* c = container_[static_cast<size_t>(index)].get();
    if (!c || c->_toggleList.empty()) return nullptr;
    return c->_toggleList.front().get();
}

void UIToggleParent::Init() {
    bPlaySelectSound_ = false;
    curToggleType_ = -1;
    Transform* tmpl = toggleTemplate.get();
    if (!tmpl) return;
    // A template holding the group itself would copy the group with it, and each copy would build
    // again without end.
    if (transform() == tmpl || transform()->isChildOf(tmpl)) {
        Logger::LogError("UIToggleParent on \"" + sceneObject()->name() +
                         "\": the toggle template holds the group itself; nothing is built");
        return;
    }
    // The handlers below are held by toggles and tweeners, which may outlive this group, so they
    // capture a weak reference and not this.
    WeakRef<UIToggleParent> me(this);
    for (int n = 0; n < toggleNum; ++n) {
        SceneObject* copy = SceneObject::copy(tmpl->sceneObject(), transform());
        copy->setName("Toggle_" + std::to_string(n));
        copy->setActive(true);
        toggleObjList_.emplace_back(copy);
        auto* c = copy->get<Saroq::UIElementContainer>();
        if (!c) continue;
        container_.emplace_back(c);
        // Position n of container is toggle n, so copies without a container take no part.
        const int index = static_cast<int>(container_.size()) - 1;
        if (!c->_toggleList.empty())
            if (Toggle* t = c->_toggleList.front().get()) {
                const uint64_t id = t->onValueChanged().addListener([me, index](bool on) {
                    if (UIToggleParent* p = me.get()) p->onSelect(index, on);
                });
                listeners_.emplace_back(WeakRef<Toggle>(t), id);
                // Only copy number 0 can become the first toggle. If it has no container or no
                // toggle, no later copy takes its place.
                if (n == 0) firstToggle_ = WeakRef<Toggle>(t);
            }
        if (isPlayTween) {
            std::vector<WeakRef<Tweener>> tweens;
            for (const auto& w : c->_tweenerList) {
                Tweener* tw = w.get();
                if (!tw) continue;
                // Each copy starts one duration after the one before. With tweenStart 0.1 and
                // tweenDuration 0.2, copy 0 waits 0.1 and copy 3 waits 0.1 + 0.2 * 3 = 0.7. The
                // factor is n, so a copy skipped for want of a container leaves a gap in the
                // sequence.
                tw->setDelay(tweenStart + tweenDuration * static_cast<float>(n));
                tw->setDuration(tweenDuration);
                tweens.emplace_back(tw);
            }
            // This is set for each copy, so onTweenFinished can run once per copy and not just at
            // the end of the whole group.
            if (!c->_tweenerList.empty())
                if (Tweener* last = c->_tweenerList.back().get())
                    last->setOnFinished([me] {
                        if (UIToggleParent* p = me.get()) p->onTweenFinished();
                    });
            tweenList_.push_back(std::move(tweens));
        }
    }
}

void UIToggleParent::onSelect(int n, bool isOn) {
    const int old = curToggleType_;
    if (isOn) {
        // Stored before the old toggle goes off. Moving from 0 to 2, the off event of 0 then finds
        // 2 as current and is ignored; in the other order it would match the current toggle and
        // switch 0 back on.
        curToggleType_ = n;
        if (old != -1 && old != n)
            if (Toggle* t = toggleAt(old)) t->setIsOn(false);
        // Only a move from one toggle to another sounds; the current toggle switched back on
        // after a tap (or by the tween's end) does not.
        PlayClickSound(old != -1 && old != n);
        return;
    }
    // The current toggle can't be tapped off. Switching it on again comes back through the branch
    // above with old equal to n, which is silent.
    if (old != -1 && old == n)
        if (Toggle* t = toggleAt(n)) t->setIsOn(true);
}

void UIToggleParent::PlayClickSound(bool bState) {
    if (_eventname.empty()) return;
    // The first call after a reset only arms the sound, whatever bState says. Later calls play it
    // when bState is true.
    if (bPlaySelectSound_ && bState)
        PlayUIClickSound(_eventname);
    else if (!bPlaySelectSound_)
        bPlaySelectSound_ = true;
}

// Switches the selection on once a copy's tweens end, falling back to the first toggle when
// nothing is selected yet.
void UIToggleParent::onTweenFinished() {
    if (curToggleType_ != -1) {
        if (Toggle* t = toggleAt(curToggleType_)) t->setIsOn(true);
        return;
    }
    if (Toggle* f = firstToggle_.get()) f->setIsOn(true);
}

void UIToggleParent::SetTweenStart(int toggleIndex) {
    bPlaySelectSound_ = false;
    Toggle* t = toggleAt(toggleIndex);
    if (!t) return;
    // Selecting the toggle first lets onSelect switch off the one that was current. Clearing
    // curToggleType_ then allows this one to go off as well, and restoring the index tells
    // onTweenFinished which toggle to switch on.
    t->setIsOn(true);
    curToggleType_ = -1;
    t->setIsOn(false);
    curToggleType_ = toggleIndex;
    // Reset a second time because the selection above may have armed the sound.
    bPlaySelectSound_ = false;
}

void UIToggleParent::SetTweenStart() {
    bPlaySelectSound_ = false;
    Toggle* f = firstToggle_.get();
    if (!f) return;
    f->setIsOn(true);
    // Stays at -1, so onTweenFinished picks the first toggle. That selection has no predecessor
    // and is therefore silent.
    curToggleType_ = -1;
    f->setIsOn(false);
}

void UIToggleParent::SetTweenFakeOpen() {
    bPlaySelectSound_ = false;
    if (curToggleType_ == -1) return;
    Toggle* t = toggleAt(curToggleType_);
    if (!t) return;
    // Shows the current toggle as off without losing the selection. With 2 current, the index
    // becomes -1, toggle 2 goes off unopposed, and 2 is put back for onTweenFinished.
    const int keep = curToggleType_;
    curToggleType_ = -1;
    t->setIsOn(false);
    curToggleType_ = keep;
}

std::vector<Saroq::UIElementContainer*> UIToggleParent::GetContainer() const {
    std::vector<Saroq::UIElementContainer*> out;
    // Containers that are gone stay in the result as null, so positions still match the toggle
    // indexes.
    for (const auto& c : container_) out.push_back(c.get());
    return out;
}

std::vector<std::vector<Tweener*>> UIToggleParent::GetTweenList() const {
    std::vector<std::vector<Tweener*>> out;
    if (!isPlayTween) return out;
    for (const auto& list : tweenList_) {
        std::vector<Tweener*> l;
        for (const auto& t : list) l.push_back(t.get());
        out.push_back(std::move(l));
    }
    return out;
}
