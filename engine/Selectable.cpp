/*
 * Pointer and selection events only set or clear three flags here, and currentState derives what
 * to show from them on each call, so no stored state can go stale. A press also asks the event
 * system to select the object, but hasSelection_ itself changes in onSelect and onDeselect.
 * Disabling the control drops all three flags. Button adds a click signal on top.
 */
#include "engine/Selectable.h"

#include "engine/CanvasGroup.h"
#include "engine/CloneMap.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/PointerEventData.h"
#include "engine/SceneObject.h"

bool Selectable::isInteractable() const {
    return interactable_ && CanvasGroup::interactionAllowed(sceneObject());
}

Selectable::State Selectable::currentState() const {
    if (!isInteractable()) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    if (hasSelection_) return State::Selected;
    return State::Normal;
}

void Selectable::onPointerEnter(PointerEventData&) {
    pointerInside_ = true;
}

void Selectable::onPointerExit(PointerEventData&) {
    pointerInside_ = false;
}

void Selectable::onPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    if (isInteractable())
        if (EventSystem* es = data.eventSystem()) es->setSelected(sceneObject());
    // Recorded even while not interactable: currentState tests Disabled first, so a control made
    // interactable mid-press then reads as Pressed.
    pointerDown_ = true;
}

void Selectable::onPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    pointerDown_ = false;
}

void Selectable::onSelect(BaseEventData&) {
    hasSelection_ = true;
}

void Selectable::onDeselect(BaseEventData&) {
    hasSelection_ = false;
}

void Selectable::onDisabled() {
    pointerInside_ = false;
    pointerDown_ = false;
    hasSelection_ = false;
}

void Selectable::remapReferences(const CloneMap& map) {
    targetGraphic_ = map.remap(targetGraphic_);
}

void Button::onPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick_.invoke();
}
