// Clicks and drags on 3D colliders through the camera's physics ray caster.
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/PhysicsRaycaster.h"
#include "engine/Selectable.h"
#include "tests/ui/UiFixture.h"
#include "ui/ColliderEventListener.h"
#include "ui/SceneModelEvent.h"

namespace {

using V = std::vector<std::string>;

// Puts a 2 x 2 x 2 box ten units in front of a camera that has a PhysicsRaycaster, so touches
// reach the box through physics. The callbacks append to one shared list, which the tests compare
// as an ordered sequence.
class SceneListenersTest : public UiTest {
protected:
    Camera* cam = nullptr;
    SceneObject* model = nullptr;
    V events;
    const Vector2 centre{640, 360};
    // Off the model, so moving here from the centre counts as leaving it.
    const Vector2 aside{100, 650};

    void SetUp() override {
        UiTest::SetUp();
        SceneObject* camObj = SceneObject::create("MainCamera");
        cam = camObj->add<Camera>();
        camObj->add<PhysicsRaycaster>();
        model = SceneObject::create("model");
        model->transform()->setPosition(Vector3{0, 0, 10});
        model->add<BoxCollider>()->setSize(Vector3{2, 2, 2});
    }
    // Hands over the list and empties it, so each check sees only what happened since the one
    // before.
    V Take() { return std::exchange(events, {}); }
};

TEST_F(SceneListenersTest, ModelClicksAndTheirCancellation) {
    auto* ev = model->add<SceneModelEvent>();
    ev->OnClickDown.addListener([this] { events.push_back("down"); });
    ev->OnClickUp.addListener([this] { events.push_back("up"); });
    const uint64_t id = ev->RegisterOnClickCallBack([this] { events.push_back("click"); });
    Tap(0, centre);
    EXPECT_EQ(Take(), (V{"down", "up", "click"}));

    // Press, move off, back on, release: leaving cancelled the press.
    Input::beginTouch(0, centre);
    // Every touch step gets its own frame, so leaving and coming back are seen as two separate
    // changes.
    Frame();
    Input::moveTouch(0, aside);
    Frame();
    Input::moveTouch(0, centre);
    Frame();
    Input::endTouch(0);
    Frame();
    // Leaving suppresses the up event as well as the click, although the finger is lifted over the
    // model.
    EXPECT_EQ(Take(), (V{"down"}));
    EXPECT_FALSE(ev->bClick);

    // A touch that begins on a button and ends on the model raises nothing.
    SceneObject* button = Box("Button", canvas, 50, 600, 100, 100);
    // The button covers x 50 to 150 and y 600 to 700, so aside (100, 650) is its middle and the
    // press belongs to the button.
    button->add<Button>();
    Input::beginTouch(1, aside);
    Frame();
    Input::moveTouch(1, centre);
    Frame();
    Input::endTouch(1);
    Frame();
    EXPECT_TRUE(Take().empty());

    // The id removes the click callback only; the down and up listeners were added separately and
    // keep firing.
    ev->UnRegisterOnClickCallBack(id);
    Tap(0, centre);
    EXPECT_EQ(Take(), (V{"down", "up"}));
}

// Get adds the listener on first use and returns the same one afterwards, and gives null for null.
// In a tap the click comes after the release and the hover ends last.
TEST_F(SceneListenersTest, ColliderListenerReportsPressHoverAndClickOnlyWhileHovered) {
    ColliderEventListener* l = ColliderEventListener::Get(model);
    EXPECT_EQ(ColliderEventListener::Get(model), l);
    EXPECT_EQ(model->getAll<ColliderEventListener>().size(), 1u);
    EXPECT_EQ(ColliderEventListener::Get(nullptr), nullptr);
    l->onPress = [this](SceneObject* o, bool on) {
        events.push_back(o->name() + (on ? ":press" : ":release"));
    };
    l->onHover = [this](SceneObject*, bool on) { events.push_back(on ? "hover" : "leave"); };
    l->onClick = [this](SceneObject*) { events.push_back("click"); };
    Tap(0, centre);
    EXPECT_EQ(Take(), (V{"hover", "model:press", "model:release", "click", "leave"}));
    // When the finger slides off, the leave comes before the release. The release is still
    // reported, so press and release stay paired, but there is no click.
    Input::beginTouch(0, centre);
    Frame();
    Input::moveTouch(0, aside);
    Frame();
    Input::endTouch(0);
    Frame();
    EXPECT_EQ(Take(), (V{"hover", "model:press", "leave", "model:release"}));
    EXPECT_FALSE(l->isHover());
}

// The ray is tested against the dragged object's own layer, so a wall on another layer does not
// block it. Hit points arrive in the model's local space, while onDragAction gets screen points.
TEST_F(SceneListenersTest, DragHitsTheObjectsOwnLayerThroughAnotherInFront) {
    model->setLayer(8);
    ColliderEventListener* l = ColliderEventListener::Get(model);
    l->eventCamera = WeakRef<Camera>(cam);
    std::vector<Vector3> hits;
    std::vector<Vector2> drags;
    l->onDragAction = [&drags](SceneObject*, Vector2 p) { drags.push_back(p); };
    l->onHitDrag = [&hits](SceneObject*, Vector3 p) { hits.push_back(p); };
    // A wall on the default layer between the camera and the model, off to the pointer's path end.
    SceneObject* wall = SceneObject::create("wall");
    wall->transform()->setPosition(Vector3{0.5f, 0, 5});
    wall->add<BoxCollider>()->setSize(Vector3{0.4f, 0.4f, 0.4f});
    // Taken from the camera, so the pointer ends on the wall whatever the field of view is.
    const Vector3 onWall = cam->worldToScreenPoint(Vector3{0.5f, 0, 5});
    Drag(Vector2{620, 360}, {Vector2{600, 360}, Vector2{onWall.x, onWall.y}});
    // One report for each of the two moves; the press alone raises none.
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags.back(), (Vector2{onWall.x, onWall.y}));
    ASSERT_EQ(hits.size(), 2u);
    // The last point lies on the model's front face (local z -1), behind the wall.
    EXPECT_NEAR(hits.back().z, -1.0f, 1e-4f);
    // The ray through (0.5, 0, 5) reaches the front face at z = 9, where x = 0.5 * 9 / 5 = 0.9.
    // That is inside the model's half width of 1.
    EXPECT_NEAR(hits.back().x, 0.9f, 1e-3f);
}

}  // namespace
