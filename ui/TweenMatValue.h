#pragma once
// Interface tweeners of the uitween kit: TweenMatValue animates one float property of the
// object's material (a dissolve, glow or gray amount), optionally on a private copy of a source
// material; TweenProgress animates a slider's normalised value (a progress bar).
#include <string>

#include "engine/Graphic.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Slider.h"
#include "kits/uitween/Tweener.h"

class TweenMatValue : public Tweener {
    ENGINE_COMPONENT(TweenMatValue)
    ENGINE_CLONEABLE(TweenMatValue)
public:
    std::string matkey;
    float from = 1.0f, to = 1.0f;
    bool mCached = false;
    WeakRef<Material> SourceMat;
    WeakRef<Material> mMat;
    bool bCloneMat = false;
    WeakRef<Material> cloneMat;
    WeakRef<Renderer> m_renderer;
    WeakRef<Graphic> m_graphic;

    void onCreated() override;
    void onDestroyed() override;
    void Cache();
    // The property while the material has it (and matkey names one), else 1; setting writes only
    // then.
    float value();
    void setValue(float v);
    void setStartToCurrentValue() override { from = value(); }
    void setEndToCurrentValue() override { to = value(); }
    Material* GetTweenMat() const { return mMat.get(); }
    // With bCloneMat: the copy goes on (and the tween plays forward) or off the object.
    void OpenEffect(bool bOpen);

    // Adds or reuses the tweener, from the current value to endValue; a duration of 0 or less
    // shows the end at once and leaves the tweener disabled.
    static TweenMatValue* Begin(SceneObject* go, float duration, float endValue, float delay);

    TweenMatValue() = default;
    // A copy makes its own material copy when it is created.
    TweenMatValue(const TweenMatValue& o)
        : Tweener(o),
          matkey(o.matkey),
          from(o.from),
          to(o.to),
          SourceMat(o.SourceMat),
          bCloneMat(o.bCloneMat) {}

protected:
    void onUpdate(float factor, bool isFinished) override;
};

class TweenProgress : public Tweener {
    ENGINE_COMPONENT(TweenProgress)
    ENGINE_CLONEABLE(TweenProgress)
public:
    float from = 1.0f, to = 1.0f;
    bool mCached = false;
    WeakRef<Slider> mSprite;

    void Cache();
    // 0 and no change without a slider.
    float value();
    void setValue(float v);
    void setStartToCurrentValue() override { from = value(); }
    void setEndToCurrentValue() override { to = value(); }
    static TweenProgress* Begin(SceneObject* go, float duration, float fill);

    TweenProgress() = default;
    TweenProgress(const TweenProgress& o) : Tweener(o), from(o.from), to(o.to) {}

protected:
    void onUpdate(float factor, bool isFinished) override;
};
