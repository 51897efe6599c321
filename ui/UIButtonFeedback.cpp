/*
 * Pointer handlers here switch objects, swap sprites or start a tween at once. The scale and state
 * components read their resting look in onCreated and go back to it on exit, so onCreated has to
 * run before the first pointer event. The blink takes no events and runs from creation to
 * destruction. Targets are weak references looked up at each use, so one that is gone is skipped.
 */
#include "ui/UIButtonFeedback.h"

#include "engine/CloneMap.h"
#include "engine/Transform.h"
#include "kits/tween/TweenSequence.h"
#include "kits/tween/Tweens.h"
#include "net/CommonManager.h"

void UIButtonBlink::onCreated() {
    CanvasGroup* group = sceneObject()->get<CanvasGroup>();
    if (!group) group = sceneObject()->add<CanvasGroup>();
    cg = group;
    group->setAlpha(startValue);
    m_sequence = Tweens::sequence();
    m_sequence->append(Tweens::fade(group, endValue, fadeTime));
    m_sequence->append(Tweens::fade(group, startValue, fadeTime));
    // Endless, so onDestroyed has to kill it. With the defaults a loop takes 5 s: 1 to 0 in 2.5 s,
    // then back to 1 in 2.5 s.
    m_sequence->setLoops(-1);
}

void UIButtonBlink::onDestroyed() {
    if (m_sequence) m_sequence->kill();
    m_sequence.reset();
}

void UIButtonPress::onPointerDown(PointerEventData&) {
    for (auto& o : onObj)
        if (SceneObject* g = o.get()) g->setActive(true);
    // offObj goes second, so an object in both lists ends up hidden while pressed and shown after
    // release.
    for (auto& o : offObj)
        if (SceneObject* g = o.get()) g->setActive(false);
}

void UIButtonPress::ShowUp() {
    for (auto& o : onObj)
        if (SceneObject* g = o.get()) g->setActive(false);
    for (auto& o : offObj)
        if (SceneObject* g = o.get()) g->setActive(true);
}

void UIButtonPress::remapReferences(const CloneMap& map) {
    map.remapAll(onObj);
    map.remapAll(offObj);
}

void UIButtonScale::onCreated() {
    tweenTarget = transform();
    mScale = transform()->localScale();
}

void UIButtonScale::TweenTo(const Vector3& scale) {
    if (Transform* t = tweenTarget.get()) Tweens::scale(t, scale, duration);
}

void UIButtonScale::onPointerEnter(PointerEventData&) {
    // Growth starts from the resting scale: with the defaults and mScale 1, it jumps to 1, then
    // tweens to 1.1 in 0.2 s. hover is an absolute scale, not a factor of mScale.
    if (Transform* t = tweenTarget.get()) t->setLocalScale(mScale);
    TweenTo(hover);
    bExit = false;
}

void UIButtonScale::ToScaleOnExit() {
    TweenTo(mScale);
    bExit = true;
}

void UIButtonScale::onPointerDown(PointerEventData&) {
    if (sceneObject()->name() == "attack" && !CommonManager::Instance()->GetAttackType()) return;
    TweenTo(pressed);
}

void UIButtonScale::onPointerUp(PointerEventData&) {
    // bExit tells whether the pointer left during the press: back to mScale if so, otherwise to
    // hover.
    TweenTo(bExit ? mScale : hover);
}

void UIButtonSelect::Show(Sprite* s) {
    if (Image* img = showImage.get()) img->setSprite(s);
}

void UIButtonState::onCreated() {
    if (!image.get()) image = sceneObject()->get<Image>();
    // The look to go back to on exit, also of an image the template named: without it, leaving
    // would clear that image's sprite and colour.
    if (Image* img = image.get()) {
        sprite = img->sprite();
        imageColor = img->color();
    }
}

// A null sprite keeps the current one, but the tint and native size still apply.
void UIButtonState::Look(Sprite* s) {
    Image* img = image.get();
    if (!img) return;
    if (s) img->setSprite(s);
    img->setColor(color);
    if (NativeSize) img->setNativeSize();
}

void UIButtonState::onPointerEnter(PointerEventData&) {
    if (Image* img = image.get()) {
        if (Sprite* h = hover.get()) {
            img->setSprite(h);
            // Off and on again forces the redraw.
            img->setEnabled(false);
            img->setEnabled(true);
        }
        Look(nullptr);
    }
    if (SceneObject* g = hoverGO.get()) g->setActive(true);
    if (HoverAction) HoverAction(true);
}

void UIButtonState::onPointerExit(PointerEventData&) {
    if (Image* img = image.get()) {
        // Set directly, not through Look, which would skip a null sprite and apply the tint: an
        // image that began empty must become empty again.
        img->setSprite(sprite.get());
        img->setColor(imageColor);
        if (NativeSize) img->setNativeSize();
    }
    if (SceneObject* g = hoverGO.get()) g->setActive(false);
    if (HoverAction) HoverAction(false);
}

void UIButtonState::onPointerDown(PointerEventData&) {
    Look(pressed.get());
    if (SceneObject* g = PressedGO.get()) g->setActive(true);
    if (PressedAction) PressedAction(true);
}

void UIButtonState::onPointerUp(PointerEventData&) {
    Look(hover.get());
    if (SceneObject* g = PressedGO.get()) g->setActive(false);
    if (PressedAction) PressedAction(false);
}

void UIButtonState::remapReferences(const CloneMap& map) {
    image = map.remap(image);
    hoverGO = map.remap(hoverGO);
    PressedGO = map.remap(PressedGO);
}
