// The interface fixture (a live event system, its input module and an overlay canvas) with what
// the widget tests share: rect objects without a graphic, a scroll view with a content rect and
// one row template, mouse hovers and presses, drags, the hits of a real ray cast, and engine
// assets the test makes and frees again.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "kits/audio/AudioSystem.h"
#include "platform/SoundManager.h"
#include "tests/engine/InterfaceFixture.h"

class UiTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // The events the interface tests play, 10 s long so a released 2D sound is still there
        // to be read.
        SoundBankData bank;
        for (const char* p : {"event:/ui/ui_fight_click", "event:/ui/toggle", "event:/ui/type",
                              "event:/ui/ok", "event:/ui/tick", "event:/rank/0", "event:/rank/2",
                              "event:/rank/up", "event:/light/0", "event:/re_ui/ui_move_1",
                              "event:/re_ui/ui_move_2", "event:/re_ui/ui_turn_1", "event:/re_ui/ui_turn_2",
                              "event:/re_ui/ui_back_1", "event:/re_ui/ui_back_2", "event:/re_ui/ui_click_3"})
            bank.events.push_back({p, 10000, {}});
        AudioHandle h = 0;
        ASSERT_EQ(AudioSystem::instance().loadBankMemory(SoundBankFormat::Write(bank), 0, h),
                  AudioResult::Ok);
    }
    // The sounds the audio system started, oldest first, as "path@volume" (two decimals).
    static std::vector<std::string> PlayedSounds() {
        std::vector<std::string> out;
        for (const auto& s : AudioSystem::instance().startedEvents()) {
            float v = -1;
            AudioSystem::instance().getVolume(s.instance, v);
            out.push_back(s.path + "@" + std::to_string(v).substr(0, 4));
        }
        return out;
    }
    void TearDown() override {
        for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
            if (Object* o = it->get()) Object::destroyImmediate(o);
        owned_.clear();
        if (Saroq::SoundManager::HasInstance()) Saroq::SoundManager::Instance()->Destroy();
        InterfaceTest::TearDown();
    }

    struct ScrollParts {
        SceneObject* view = nullptr;
        SceneObject* content = nullptr;
        SceneObject* row = nullptr;
        ScrollView* scroll = nullptr;
    };

    // A view of size w x h at (x, y) under the canvas, its content hung from the view's top left
    // edge (pivot top left, zero size) and a row template of rowW x rowH as the content's child.
    ScrollParts MakeScroll(bool vertical, float x, float y, float w, float h, float rowW, float rowH) {
        ScrollParts p;
        p.view = Box("View", canvas, x, y, w, h);
        p.scroll = p.view->add<ScrollView>();
        p.scroll->setHorizontal(!vertical);
        p.scroll->setVertical(vertical);
        p.scroll->setMovementType(ScrollView::MovementType::Clamped);
        p.scroll->setInertia(false);
        p.content = RectTransform::createObject("Content", p.view->transform());
        RectTransform* c = Rt(p.content);
        c->setAnchors(Vector2{0, 1}, Vector2{0, 1});
        c->setPivot(Vector2{0, 1});
        c->setAnchoredPosition(Vector2{0, 0});
        c->setSizeDelta(Vector2{w, h});
        p.scroll->setContent(c);
        p.row = RectTransform::createObject("Row", c);
        RectTransform* r = Rt(p.row);
        r->setAnchors(Vector2{0, 1}, Vector2{0, 1});
        r->setPivot(Vector2{0, 1});
        r->setSizeDelta(Vector2{rowW, rowH});
        p.row->add<Image>();
        return p;
    }

    // An asset the test made; freed at tear-down.
    template <class T>
    T* Own(T* o) {
        owned_.emplace_back(o);
        return o;
    }

    // A rect object without a graphic, anchored at its parent's bottom left.
    static SceneObject* Rect(const char* name, SceneObject* parent, float x, float y, float w, float h) {
        SceneObject* o = RectTransform::createObject(name, parent->transform());
        RectTransform* rt = Rt(o);
        rt->setAnchors(Vector2{0, 0}, Vector2{0, 0});
        rt->setPivot(Vector2{0, 0});
        rt->setAnchoredPosition(Vector2{x, y});
        rt->setSizeDelta(Vector2{w, h});
        return o;
    }
    // Names of the objects a ray cast at the point hits, front-most first.
    static std::vector<std::string> Hits(Vector2 at) {
        std::vector<std::string> out;
        for (const RaycastResult& r : EventSystem::raycastAll(at))
            if (SceneObject* o = r.object.get()) out.push_back(o->name());
        return out;
    }
    static bool Hit(Vector2 at, const std::string& name) {
        for (const std::string& n : Hits(at))
            if (n == name) return true;
        return false;
    }
    static void MouseTo(Vector2 at, float dt = 0.02f) {
        Input::setMousePosition(at);
        Frame(dt);
    }
    static void MouseButton(bool held, int button = 0) {
        Input::setMouseButton(button, held);
        Frame();
    }
    // A press at from, moves through the points (one frame each), release at the last.
    static void Drag(Vector2 from, std::initializer_list<Vector2> path, int finger = 1) {
        Input::beginTouch(finger, from);
        Frame();
        for (Vector2 p : path) {
            Input::moveTouch(finger, p);
            Frame();
        }
        Input::endTouch(finger);
        Frame();
    }
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

private:
    std::vector<WeakRef<Object>> owned_;
};
