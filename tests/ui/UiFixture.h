// Interface tests of the widgets: the engine's live event system and canvas, a vertical or
// horizontal scroll view with a content rect and one row template, and drags by touch.
#pragma once

#include <initializer_list>

#include "engine/Graphic.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "tests/engine/InterfaceFixture.h"

class UiTest : public InterfaceTest {
protected:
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

    // A press at from, one frame per point of the path, the release at the last one.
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
};
