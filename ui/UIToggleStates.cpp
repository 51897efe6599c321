// The three toggle decorations: UIToggleSwap, UIToggleTextColor, UIToggleVisible.
#include "engine/CloneMap.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "kits/uitween/Tweener.h"
#include "ui/UIToggleSwap.h"
#include "ui/UIToggleTextColor.h"
#include "ui/UIToggleVisible.h"

namespace {

// Connects a component to a toggle and returns the listener id that unlisten needs. Both ends are
// held weakly, so an event that arrives after either is gone does nothing.
template <class C>
uint64_t listen(C* self, Toggle* t, void (*apply)(C&, bool)) {
    WeakRef<C> me(self);
    WeakRef<Toggle> tr(t);
    return t->onValueChanged().addListener([me, tr, apply](bool) {
        C* c = me.get();
        Toggle* toggle = tr.get();
        // Reads the toggle's present state and not the event's argument. Another listener may
        // already have flipped the toggle back during the same change, as UIToggleParent does for
        // a tap on its current toggle.
        if (c && toggle) apply(*c, toggle->isOn());
    });
}

// An id of 0 means not listening. Both values are cleared, so a second call has no effect.
void unlisten(WeakRef<Toggle>& t, uint64_t& id) {
    if (Toggle* tg = t.get(); tg && id) tg->onValueChanged().removeListener(id);
    t = nullptr;
    id = 0;
}

}  // namespace

// --- UIToggleSwap

UIToggleSwap::UIToggleSwap(const UIToggleSwap& o)
    : Behaviour(o),
      toggle(o.toggle),
      graphList(o.graphList),
      onColor(o.onColor),
      offColor(o.offColor),
      toggleImageList(o.toggleImageList),
      toggleTweener(o.toggleTweener) {}

UIToggleSwap::~UIToggleSwap() = default;

void UIToggleSwap::remapReferences(const CloneMap& map) {
    toggle = map.remap(toggle);
    map.remapAll(graphList);
    // The images sit inside a struct, so they are remapped one by one. The two sprites of an entry
    // keep their references.
    for (ToggleImage& e : toggleImageList) e.toggleImage = map.remap(e.toggleImage);
    map.remapAll(toggleTweener);
}

void UIToggleSwap::onCreated() {
    Toggle* t = toggle.get();
    if (!t) return;
    // Applied once by hand because the listener only reports later changes; without it the
    // decoration would keep its template look until the first tap.
    SetAllState(t->isOn());
    // Remembered apart from the public toggle field, so that onDestroyed removes the handler from
    // the right toggle even if that field has been reassigned.
    listenedTo_ = WeakRef<Toggle>(t);
    listener_ = listen<UIToggleSwap>(this, t, [](UIToggleSwap& s, bool on) { s.SetAllState(on); });
}

void UIToggleSwap::onDestroyed() {
    unlisten(listenedTo_, listener_);
}

void UIToggleSwap::SetAllState(bool isOn) {
    SetToggleImage(isOn);
    SetColor(isOn);
    SetTweener(isOn);
}

void UIToggleSwap::SetToggleImage(bool isOn) {
    for (const ToggleImage& e : toggleImageList) {
        Image* img = e.toggleImage.get();
        if (!img) continue;
        Sprite* s = (isOn ? e.onSprite : e.offSprite).get();
        // A missing sprite means no picture for that state. An entry with only an onSprite is
        // shown while the toggle is on, and its whole object is deactivated while it is off.
        if (s) {
            img->sceneObject()->setActive(true);
            img->setSprite(s);
        } else {
            img->sceneObject()->setActive(false);
        }
    }
}

void UIToggleSwap::SetColor(bool isOn) {
    for (const auto& g : graphList)
        if (Graphic* gr = g.get()) gr->setColor(isOn ? onColor : offColor);
}

// Also runs from onCreated through SetAllState, so the tweeners are started at set-up and not only
// on a change.
void UIToggleSwap::SetTweener(bool isOn) {
    for (const auto& t : toggleTweener)
        if (Tweener* tw = t.get()) tw->play(isOn);
}

// --- UIToggleTextColor

UIToggleTextColor::UIToggleTextColor(const UIToggleTextColor& o)
    : Behaviour(o),
      OnColor(o.OnColor),
      OffColor(o.OffColor),
      toggleText(o.toggleText),
      colorGraphic(o.colorGraphic) {}

UIToggleTextColor::~UIToggleTextColor() = default;

// Null until onCreated has run, when the object has no toggle, and again after onDestroyed.
Toggle* UIToggleTextColor::myToggle() const {
    return myToggle_.get();
}

// myToggle_ needs no remapping, since onCreated looks it up on the component's own object.
void UIToggleTextColor::remapReferences(const CloneMap& map) {
    toggleText = map.remap(toggleText);
    map.remapAll(colorGraphic);
}

// Colours the text and, when withGraphics is set, the listed graphics with the same colour.
void UIToggleTextColor::apply(bool isOn, bool withGraphics) {
    const Color& c = isOn ? OnColor : OffColor;
    if (Text* t = toggleText.get()) t->setColor(c);
    if (!withGraphics) return;
    for (const auto& g : colorGraphic)
        if (Graphic* gr = g.get()) gr->setColor(c);
}

void UIToggleTextColor::onCreated() {
    Toggle* t = sceneObject()->get<Toggle>();
    myToggle_ = WeakRef<Toggle>(t);
    if (!t) return;
    // Set-up colours the text only; the graphics keep theirs until the first change.
    apply(t->isOn(), false);
    listener_ = listen<UIToggleTextColor>(this, t, [](UIToggleTextColor& s, bool on) { s.apply(on, true); });
}

void UIToggleTextColor::onDestroyed() {
    unlisten(myToggle_, listener_);
}

// --- UIToggleVisible

UIToggleVisible::UIToggleVisible(const UIToggleVisible& o)
    : Behaviour(o), toggle(o.toggle), graphListShow(o.graphListShow), graphListHide(o.graphListHide) {}

UIToggleVisible::~UIToggleVisible() = default;

// All three references go through the map, so that a copied screen's component can point at the
// copied objects.
void UIToggleVisible::remapReferences(const CloneMap& map) {
    toggle = map.remap(toggle);
    map.remapAll(graphListShow);
    map.remapAll(graphListHide);
}

void UIToggleVisible::onCreated() {
    Toggle* t = toggle.get();
    if (!t) return;
    // Sets the starting visibility before listening, as no event announces the state the toggle
    // already has.
    SetVisible(t->isOn());
    listenedTo_ = WeakRef<Toggle>(t);
    listener_ = listen<UIToggleVisible>(this, t, [](UIToggleVisible& s, bool on) { s.SetVisible(on); });
}

void UIToggleVisible::onDestroyed() {
    unlisten(listenedTo_, listener_);
}

// Switches whole scene objects and not just the graphics on them. The hide list is handled last,
// so an object in both lists ends up active only while the toggle is off.
void UIToggleVisible::SetVisible(bool isOn) {
    for (const auto& g : graphListShow)
        if (Graphic* gr = g.get()) gr->sceneObject()->setActive(isOn);
    for (const auto& g : graphListHide)
        if (Graphic* gr = g.get()) gr->sceneObject()->setActive(!isOn);
}
