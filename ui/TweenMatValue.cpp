/*
 * Two tweeners share one pattern: onUpdate maps the factor between from and to and writes the
 * result through setValue, and the first read or write finds and caches the target. For the
 * material tweener, onCreated may first put a private copy on the object, so that the cache picks
 * up the copy and the source material is not animated.
 */
#include "ui/TweenMatValue.h"

#include "engine/MathUtil.h"
#include "engine/SceneObject.h"

void TweenMatValue::onCreated() {
    if (bCloneMat) {
        if (Material* source = SourceMat.get()) {
            // cloneMat is a weak reference and does not own the copy; onDestroyed destroys it.
            auto* copy = new Material(*source);
            cloneMat = copy;
            if (Renderer* r = sceneObject()->get<Renderer>()) {
                m_renderer = r;
                r->setSharedMaterial(copy);
            } else if (Graphic* g = sceneObject()->get<Graphic>()) {
                m_graphic = g;
                g->setMaterial(copy);
            }
        }
    }
    (void)value();
}

void TweenMatValue::onDestroyed() {
    if (Material* m = cloneMat.get()) Object::destroy(m);
    cloneMat = nullptr;
}

void TweenMatValue::Cache() {
    // Set even when no target is found, so the lookup is not repeated on each update.
    mCached = true;
    if (Renderer* r = sceneObject()->get<Renderer>())
        // The shared slot when it holds our copy; else the renderer's own instance.
        mMat = (cloneMat.get() && r->sharedMaterial() == cloneMat.get()) ? cloneMat.get() : r->material();
    else if (Graphic* g = sceneObject()->get<Graphic>())
        mMat = g->material();
}

float TweenMatValue::value() {
    if (!mCached) Cache();
    Material* m = mMat.get();
    if (m && !matkey.empty() && m->hasProperty(matkey)) return m->getFloat(matkey);
    return 1.0f;
}

void TweenMatValue::setValue(float v) {
    if (!mCached) Cache();
    Material* m = mMat.get();
    if (m && !matkey.empty() && m->hasProperty(matkey)) m->setFloat(matkey, v);
}

void TweenMatValue::onUpdate(float factor, bool) {
    // The clamp holds the result between the ends: from 0.2 to 1.0, a factor of 0.5 gives 0.6 and
    // one of 1.2 gives 1.0.
    setValue(from + (to - from) * MathUtil::clamp01(factor));
}

void TweenMatValue::OpenEffect(bool bOpen) {
    if (!bCloneMat) return;
    Material* m = bOpen ? cloneMat.get() : nullptr;
    // m_renderer and m_graphic are set only where onCreated placed the copy, so an object that
    // never received it is left alone.
    if (Renderer* r = m_renderer.get()) r->setSharedMaterial(m);
    if (Graphic* g = m_graphic.get()) g->setMaterial(m);
    if (bOpen) playForward();
}

TweenMatValue* TweenMatValue::Begin(SceneObject* go, float duration, float endValue, float delay) {
    TweenMatValue* t = Tweener::begin<TweenMatValue>(go, duration, delay);
    if (!t) return nullptr;
    // Read after the tweener is set up, so a reused one starts from the value it finds now and not
    // from its old start.
    t->from = t->value();
    t->to = endValue;
    if (duration <= 0.0f) {
        t->sample(1.0f, true);
        t->setEnabled(false);
    }
    return t;
}

void TweenProgress::Cache() {
    mCached = true;
    mSprite = sceneObject()->get<Slider>();
}

float TweenProgress::value() {
    if (!mCached) Cache();
    Slider* s = mSprite.get();
    return s ? s->normalizedValue() : 0.0f;
}

void TweenProgress::setValue(float v) {
    if (!mCached) Cache();
    if (Slider* s = mSprite.get()) s->setNormalizedValue(v);
}

void TweenProgress::onUpdate(float factor, bool) {
    setValue(from + (to - from) * MathUtil::clamp01(factor));
}

TweenProgress* TweenProgress::Begin(SceneObject* go, float duration, float fill) {
    TweenProgress* t = Tweener::begin<TweenProgress>(go, duration, 0.0f);
    if (!t) return nullptr;
    t->from = t->value();
    t->to = fill;
    // No time to run: the end value is written at once through sample, and disabling the tweener
    // keeps it from running on.
    if (duration <= 0.0f) {
        t->sample(1.0f, true);
        t->setEnabled(false);
    }
    return t;
}
