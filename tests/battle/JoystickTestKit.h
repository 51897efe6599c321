#pragma once
// A battle screen with the move joystick on a real interface: an event system with its input
// module, an overlay canvas over a 1920 x 1080 screen, a full-screen touch area behind the
// joystick, and the joystick (200 x 200) with its thumb (80 x 80). Touches are injected and
// frames stepped through the engine's loop, so the joystick sees the same pointer events and
// device touches a phone would give it.
#include <string>
#include <vector>

#include "battle/TouchJoystick.h"
#include "battle/TouchJoystickArea.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/PointerInputModule.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"

struct JoystickScreen {
    SceneObject* canvas = nullptr;
    SceneObject* areaObj = nullptr;
    TouchJoystickArea* area = nullptr;
    TouchJoystick* joy = nullptr;
    RectTransform* thumb = nullptr;
    std::vector<std::string> events;

    static RectTransform* Rt(SceneObject* o) { return static_cast<RectTransform*>(o->transform()); }

    // The joystick's mode is set before it is created, as a template would carry it.
    void Build(JoystickType type, bool withArea = true) {
        Screen::setSize(1920, 1080);
        SceneObject* es = SceneObject::create("EventSystem");
        es->add<EventSystem>();
        es->add<PointerInputModule>();
        canvas = RectTransform::createObject("Canvas");
        Rt(canvas)->setAnchors(Vector2{0, 0}, Vector2{0, 0});
        Rt(canvas)->setAnchoredPosition(Vector2{960, 540});
        Rt(canvas)->setSizeDelta(Vector2{1920, 1080});
        canvas->add<Canvas>();
        if (withArea) {
            areaObj = RectTransform::createObject("TouchArea", canvas->transform());
            Rt(areaObj)->setAnchors(Vector2{0, 0}, Vector2{1, 1});
            Rt(areaObj)->setSizeDelta(Vector2{0, 0});
            areaObj->add<Image>();
            area = areaObj->add<TouchJoystickArea>();
        }
        SceneObject* j = RectTransform::createObject("Joystick", canvas->transform());
        j->setActive(false);
        Rt(j)->setAnchors(Vector2{0.5f, 0.5f}, Vector2{0.5f, 0.5f});
        Rt(j)->setSizeDelta(Vector2{200, 200});
        j->add<Image>();
        j->add<CanvasGroup>();
        SceneObject* t = RectTransform::createObject("Joystick_thumb", j->transform());
        thumb = Rt(t);
        thumb->setAnchors(Vector2{0.5f, 0.5f}, Vector2{0.5f, 0.5f});
        thumb->setSizeDelta(Vector2{80, 80});
        t->add<Image>();
        joy = j->add<TouchJoystick>();
        joy->joystickType = type;
        joy->thumb.reset(thumb);
        if (area) area->joystick.reset(joy);
        j->setActive(true);
        joy->onMoveStart.addListener([this] { events.push_back("moveStart"); });
        joy->onMoveEnd.addListener([this] { events.push_back("moveEnd"); });
        joy->onTouchStart.addListener([this] { events.push_back("touchStart"); });
        joy->onTouchUp.addListener([this] { events.push_back("touchUp"); });
        Frame();  // starts: the joystick goes to its rest position
    }
    static void Frame() { FrameLoop::step(0.02f); }
    // A local point of the canvas (origin at its centre) as screen pixels.
    static Vector2 Screen(float localX, float localY) { return Vector2{localX + 960, localY + 540}; }
    Vector2 Axes() const { return Vector2{joy->axisX.axisValue, joy->axisY.axisValue}; }
    std::string Events() {
        std::string s;
        for (const std::string& e : events) s += (s.empty() ? "" : " ") + e;
        events.clear();
        return s;
    }
};
