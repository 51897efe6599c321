#pragma once
// Feedback the screen templates put on buttons without script code: a blinking fade, objects shown
// while pressed, a press-and-hover scale, and sprite swaps on press (UIButtonSelect) or on hover and
// press with callbacks (UIButtonState). Each reacts to the pointer's enter, exit, down and up.
#include <functional>
#include <memory>
#include <vector>

#include "engine/CanvasGroup.h"
#include "engine/CloneMap.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Vector3.h"

class TweenSequence;

// The object's canvas group fades from startValue to endValue and back, fadeTime seconds each
// way, for as long as the object lives.
class UIButtonBlink : public Behaviour {
    ENGINE_COMPONENT(UIButtonBlink)
    ENGINE_CLONEABLE(UIButtonBlink)
public:
    float fadeTime = 2.5f;
    float startValue = 1.0f;
    float endValue = 0.0f;
    WeakRef<CanvasGroup> cg;

    void onCreated() override;
    void onDestroyed() override;

    UIButtonBlink() = default;
    UIButtonBlink(const UIButtonBlink& o)
        : Behaviour(o), fadeTime(o.fadeTime), startValue(o.startValue), endValue(o.endValue) {}

private:
    std::shared_ptr<TweenSequence> m_sequence;
};

// Shows onObj and hides offObj while pressed, the other way round otherwise.
class UIButtonPress : public Behaviour, public PointerDownHandler, public PointerUpHandler {
    ENGINE_COMPONENT(UIButtonPress)
    ENGINE_CLONEABLE(UIButtonPress)
public:
    std::vector<WeakRef<SceneObject>> onObj, offObj;

    void onCreated() override { ShowUp(); }
    void onPointerDown(PointerEventData&) override;
    void onPointerUp(PointerEventData&) override { ShowUp(); }
    void remapReferences(const CloneMap& map) override;

private:
    void ShowUp();
};

// Scales up on hover and a little less while pressed; back to the scale it had when created when
// the pointer leaves. A press on an object named "attack" scales only while the attack-type switch
// is on. Each change is a new scale tween; a running one is not cancelled.
class UIButtonScale : public Behaviour,
                      public PointerEnterHandler,
                      public PointerExitHandler,
                      public PointerDownHandler,
                      public PointerUpHandler {
    ENGINE_COMPONENT(UIButtonScale)
    ENGINE_CLONEABLE(UIButtonScale)
public:
    WeakRef<Transform> tweenTarget;
    Vector3 hover{1.1f, 1.1f, 1.1f};
    Vector3 pressed{1.05f, 1.05f, 1.05f};
    float duration = 0.2f;
    Vector3 mScale{1, 1, 1};
    bool bExit = false;

    void onCreated() override;
    void onDisabled() override { ToScaleOnExit(); }
    void onPointerEnter(PointerEventData&) override;
    void onPointerExit(PointerEventData&) override { ToScaleOnExit(); }
    void onPointerDown(PointerEventData&) override;
    void onPointerUp(PointerEventData&) override;
    void remapReferences(const CloneMap& map) override { tweenTarget = map.remap(tweenTarget); }

private:
    void ToScaleOnExit();
    void TweenTo(const Vector3& scale);
};

// Sprite swaps of the own image: selected while pressed, finished on release, unselected on exit.
class UIButtonSelect : public Behaviour,
                       public PointerDownHandler,
                       public PointerUpHandler,
                       public PointerExitHandler {
    ENGINE_COMPONENT(UIButtonSelect)
    ENGINE_CLONEABLE(UIButtonSelect)
public:
    WeakRef<Image> showImage;
    WeakRef<Sprite> selectedSprite, unSelectedSprite, finishSprite;

    void onCreated() override { showImage = sceneObject()->get<Image>(); }
    void onPointerDown(PointerEventData&) override { Show(selectedSprite.get()); }
    void onPointerUp(PointerEventData&) override { Show(finishSprite.get()); }
    void onPointerExit(PointerEventData&) override { Show(unSelectedSprite.get()); }

private:
    void Show(Sprite* s);
};

// Hover and press looks of an image (sprites, a tint, native size), objects shown while hovered or
// pressed, and callbacks told of both.
class UIButtonState : public Behaviour,
                      public PointerEnterHandler,
                      public PointerExitHandler,
                      public PointerDownHandler,
                      public PointerUpHandler {
    ENGINE_COMPONENT(UIButtonState)
    ENGINE_CLONEABLE(UIButtonState)
public:
    WeakRef<Image> image;
    WeakRef<Sprite> hover, pressed;
    WeakRef<SceneObject> hoverGO, PressedGO;
    Color color{1, 1, 1, 1};
    bool NativeSize = true;
    WeakRef<Sprite> sprite;
    Color imageColor{1, 1, 1, 1};
    std::function<void(bool)> HoverAction, PressedAction;

    void onCreated() override;
    void onPointerEnter(PointerEventData&) override;
    void onPointerExit(PointerEventData&) override;
    void onPointerDown(PointerEventData&) override;
    void onPointerUp(PointerEventData&) override;
    void remapReferences(const CloneMap& map) override;

    UIButtonState() = default;
    // The callbacks belong to the code that set them; a copy starts without.
    UIButtonState(const UIButtonState& o)
        : Behaviour(o),
          image(o.image),
          hover(o.hover),
          pressed(o.pressed),
          hoverGO(o.hoverGO),
          PressedGO(o.PressedGO),
          color(o.color),
          NativeSize(o.NativeSize) {}

private:
    void Look(Sprite* s);
};
