// The concrete tweeners of the interface tween kit: each drives one value of its own object
// from `from` to `to` by the shaped factor (eases and curves may overshoot; the values follow).
#pragma once

#include "engine/Color.h"
#include "engine/Vector3.h"
#include "kits/uitween/Tweener.h"

class CanvasGroup;
class Graphic;

// Local position (or world position with worldSpace).
class PositionTweener : public Tweener {
    ENGINE_COMPONENT(PositionTweener)
    ENGINE_CLONEABLE(PositionTweener)
public:
    Vector3 from, to;
    bool worldSpace = false;

    Vector3 value() const;
    void setValue(const Vector3& v);
    void setStartToCurrentValue() override { from = value(); }
    void setEndToCurrentValue() override { to = value(); }
    static PositionTweener* begin(SceneObject* object, float duration, const Vector3& to, float delay = 0.0f);

protected:
    void onUpdate(float factor, bool isFinished) override;
};

// Local scale.
class ScaleTweener : public Tweener {
    ENGINE_COMPONENT(ScaleTweener)
    ENGINE_CLONEABLE(ScaleTweener)
public:
    Vector3 from{1, 1, 1}, to{1, 1, 1};

    Vector3 value() const;
    void setValue(const Vector3& v);
    void setStartToCurrentValue() override { from = value(); }
    void setEndToCurrentValue() override { to = value(); }
    static ScaleTweener* begin(SceneObject* object, float duration, const Vector3& to, float delay = 0.0f);

protected:
    void onUpdate(float factor, bool isFinished) override;
};

// Local Euler angles in degrees, interpolated angle by angle (so a turn of 360 is a full turn).
class RotationTweener : public Tweener {
    ENGINE_COMPONENT(RotationTweener)
    ENGINE_CLONEABLE(RotationTweener)
public:
    Vector3 from, to;

    Vector3 value() const;
    void setValue(const Vector3& eulerDeg);
    void setStartToCurrentValue() override { from = value(); }
    void setEndToCurrentValue() override { to = value(); }
    static RotationTweener* begin(SceneObject* object, float duration, const Vector3& to, float delay = 0.0f);

protected:
    void onUpdate(float factor, bool isFinished) override;
};

// Alpha of the object's canvas group when it has one, otherwise of its graphic's colour. An
// object with neither reads 1 and changes nothing.
class AlphaTweener : public Tweener {
    ENGINE_COMPONENT(AlphaTweener)
    ENGINE_CLONEABLE(AlphaTweener)
public:
    float from = 1.0f, to = 1.0f;

    float value() const;
    void setValue(float a);
    void setStartToCurrentValue() override { from = value(); }
    void setEndToCurrentValue() override { to = value(); }
    static AlphaTweener* begin(SceneObject* object, float duration, float to, float delay = 0.0f);

protected:
    void onUpdate(float factor, bool isFinished) override;
};

// Colour of the object's graphic. An object without one reads white and changes nothing.
class ColorTweener : public Tweener {
    ENGINE_COMPONENT(ColorTweener)
    ENGINE_CLONEABLE(ColorTweener)
public:
    Color from = Color::white(), to = Color::white();

    Color value() const;
    void setValue(const Color& c);
    void setStartToCurrentValue() override { from = value(); }
    void setEndToCurrentValue() override { to = value(); }
    static ColorTweener* begin(SceneObject* object, float duration, const Color& to, float delay = 0.0f);

protected:
    void onUpdate(float factor, bool isFinished) override;
};
