/*
 * Runs tweens of position, scale, rotation, alpha and colour on a scene object. Each static begin
 * goes through beginTo, which stores the current value as the start and its argument as the end.
 * onUpdate then blends those two by the factor it receives and writes the result through setValue.
 * Since it works from the stored ends and not from the last value written, rounding errors do not
 * build up between steps.
 */
#include "kits/uitween/Tweeners.h"

#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Transform.h"

namespace {
// Begin with a duration of 0 or less shows the end at once, as a finished run would.
template <class T, class V>
T* beginTo(SceneObject* object, float duration, const V& to, float delay) {
    T* t = Tweener::begin<T>(object, duration, delay);
    if (!t) return nullptr;
    // The start is read at the call, not when the delay ends, so later changes to the object do
    // not move it.
    t->from = t->value();
    t->to = to;
    // The negated test also sends a NaN duration down this branch.
    if (!(duration > 0.0f)) {
        t->sample(1.0f, true);
        t->setEnabled(false);
    }
    return t;
}
}  // namespace

Vector3 PositionTweener::value() const {
    return worldSpace ? transform()->position() : transform()->localPosition();
}
void PositionTweener::setValue(const Vector3& v) {
    if (worldSpace)
        transform()->setPosition(v);
    else
        transform()->setLocalPosition(v);
}
void PositionTweener::onUpdate(float f, bool) {
    setValue(Vector3::lerpUnclamped(from, to, f));
}
PositionTweener* PositionTweener::begin(SceneObject* object, float duration, const Vector3& to, float delay) {
    return beginTo<PositionTweener>(object, duration, to, delay);
}

Vector3 ScaleTweener::value() const {
    return transform()->localScale();
}
void ScaleTweener::setValue(const Vector3& v) {
    transform()->setLocalScale(v);
}
void ScaleTweener::onUpdate(float f, bool) {
    setValue(Vector3::lerpUnclamped(from, to, f));
}
ScaleTweener* ScaleTweener::begin(SceneObject* object, float duration, const Vector3& to, float delay) {
    return beginTo<ScaleTweener>(object, duration, to, delay);
}

Vector3 RotationTweener::value() const {
    return transform()->localEulerAngles();
}
void RotationTweener::setValue(const Vector3& e) {
    transform()->setLocalEulerAngles(e);
}
// Angles do not take the shorter way round: from 350 to 10, a factor of 0.5 gives 180.
void RotationTweener::onUpdate(float f, bool) {
    setValue(Vector3::lerpUnclamped(from, to, f));
}
RotationTweener* RotationTweener::begin(SceneObject* object, float duration, const Vector3& to, float delay) {
    return beginTo<RotationTweener>(object, duration, to, delay);
}

// The lookup order must match setValue, or the start would be read from one component and the
// result written to another.
float AlphaTweener::value() const {
    if (auto* g = sceneObject()->get<CanvasGroup>()) return g->alpha();
    if (auto* gr = sceneObject()->get<Graphic>()) return gr->color().a;
    return 1.0f;
}
void AlphaTweener::setValue(float a) {
    if (auto* g = sceneObject()->get<CanvasGroup>()) {
        g->setAlpha(a);
    } else if (auto* gr = sceneObject()->get<Graphic>()) {
        // The colour is read back first so that red, green and blue survive the write.
        Color c = gr->color();
        c.a = a;
        gr->setColor(c);
    }
}
void AlphaTweener::onUpdate(float f, bool) {
    setValue(from + (to - from) * f);
}
AlphaTweener* AlphaTweener::begin(SceneObject* object, float duration, float to, float delay) {
    return beginTo<AlphaTweener>(object, duration, to, delay);
}

Color ColorTweener::value() const {
    if (auto* gr = sceneObject()->get<Graphic>()) return gr->color();
    return Color::white();
}
// This replaces the whole colour, so it competes with an AlphaTweener that is writing to the same
// graphic.
void ColorTweener::setValue(const Color& c) {
    if (auto* gr = sceneObject()->get<Graphic>()) gr->setColor(c);
}
void ColorTweener::onUpdate(float f, bool) {
    setValue(Color::lerpUnclamped(from, to, f));
}
ColorTweener* ColorTweener::begin(SceneObject* object, float duration, const Color& to, float delay) {
    return beginTo<ColorTweener>(object, duration, to, delay);
}
