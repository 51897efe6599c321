// A live event system with its input module and one overlay canvas, and helpers to place images
// and inject taps, for tests that drive interface objects with real input.
#pragma once

#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/PointerInputModule.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "tests/engine/EngineFixture.h"

class InterfaceTest : public EngineTest {
protected:
    EventSystem* system = nullptr;
    SceneObject* canvas = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        SceneObject* es = SceneObject::create("EventSystem");
        system = es->add<EventSystem>();
        es->add<PointerInputModule>();
        canvas = RectTransform::createObject("Canvas");
        canvas->add<Canvas>();
        Frame();
    }
    static void Frame(float dt = 0.02f) { FrameLoop::step(dt); }
    static RectTransform* Rt(SceneObject* o) { return static_cast<RectTransform*>(o->transform()); }
    // An image at the given rect, anchored at its parent's bottom left.
    static SceneObject* Box(const char* name, SceneObject* parent, float x, float y, float w, float h) {
        SceneObject* o = RectTransform::createObject(name, parent->transform());
        RectTransform* rt = Rt(o);
        rt->setAnchors(Vector2{0, 0}, Vector2{0, 0});
        rt->setPivot(Vector2{0, 0});
        rt->setAnchoredPosition(Vector2{x, y});
        rt->setSizeDelta(Vector2{w, h});
        o->add<Image>();
        return o;
    }
    static void Tap(int finger, Vector2 at) {
        Input::beginTouch(finger, at);
        Frame();
        Input::endTouch(finger);
        Frame();
    }
};
