// The interface controls a pointer can press: the shared base (interactable flag, the state the
// pointer leaves it in, selection on press) and the plain button. Toggles, sliders, scroll bars
// and input fields derive from Selectable too. Nothing is drawn: the state is what a colour or
// sprite transition would show, and the widgets' own effects (a toggle's mark, a slider's fill)
// are real rect and graphic changes. Main thread only.
#pragma once

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/Signal.h"

class Selectable : public Behaviour,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler {
    ENGINE_COMPONENT(Selectable)
    ENGINE_CLONEABLE(Selectable)
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    Selectable() = default;
    // A copy takes the settings, not the pointer state.
    Selectable(const Selectable& other)
        : Behaviour(other), targetGraphic_(other.targetGraphic_), interactable_(other.interactable_) {}

    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    // Its own flag, and every enabled canvas group above allows interaction.
    bool isInteractable() const;

    // The graphic a transition would tint (also what a press must hit to reach the control).
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void setTargetGraphic(Graphic* g) { targetGraphic_ = WeakRef<Graphic>(g); }

    // What the control shows now: disabled wins, then pressed, then highlighted (pointer over),
    // then selected.
    State currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return hasSelection_; }

    void onPointerEnter(PointerEventData& data) override;
    void onPointerExit(PointerEventData& data) override;
    // A left press on an interactable control selects it in the event system.
    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onSelect(BaseEventData& data) override;
    void onDeselect(BaseEventData& data) override;
    void onDisabled() override;

    // A target graphic inside the copied tree moves to the copy.
    void remapReferences(const CloneMap& map) override;

private:
    WeakRef<Graphic> targetGraphic_;
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

class Button : public Selectable, public PointerClickHandler {
    ENGINE_COMPONENT(Button)
    ENGINE_CLONEABLE(Button)
public:
    Button() = default;
    // Runs the click listeners: a left click while the button is active and interactable. A copy
    // starts with no listeners (they belong to the code that added them).
    Signal<>& onClick() { return onClick_; }
    void onPointerClick(PointerEventData& data) override;

    Button(const Button& other) : Selectable(other) {}

private:
    Signal<> onClick_;
};
