// The lobby viewport through frames: node transitions along camera path clips (completion codes,
// cut-short transitions, missing clips and views), model clips and poses, transition sounds, the
// tilt switch, UI anchors and the lobby model; and the accelerometer tilt through injected
// readings.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "engine/AnimationClip.h"
#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/ClipState.h"
#include "engine/Input.h"
#include "engine/LegacyAnimation.h"
#include "engine/Transform.h"
#include "lua/LuaEnv.h"
#include "platform/SoundManager.h"
#include "tests/ui/UiFixture.h"
#include "ui/LobbySpineService.h"
#include "ui/LobbyViewport.h"
#include "ui/MobileScreenOrientation.h"
#include "ui/UiTextBindings.h"
#include "units/ClientCharacterManager.h"

namespace {

using N = LobbyNodeType;
using Saroq::SoundManager;

// The skeletal-object manager as the viewport sees it: requests are kept until the test
// completes them.
class TestSpines : public LobbySpineService {
public:
    // The id is the one CreateSkineSpineObj returned, so request i carries id i + 1, and the
    // callback stays here until a test passes i to Finish.
    struct Request {
        uint32_t id;
        std::string path, animation;
        Loaded onLoaded;
    };
    std::vector<Request> requests;
    std::vector<std::pair<uint32_t, bool>> deleted;
    // Weak references, because an object can also be destroyed from outside this service, for
    // instance along with its parent; its entry then reads null.
    std::map<uint32_t, WeakRef<SceneObject>> objects;

    uint32_t CreateSkineSpineObj(const std::string& path, Loaded onLoaded, const std::string& anim) override {
        requests.push_back({next_, path, anim, std::move(onLoaded)});
        return next_++;
    }
    void DelectSpineObj(uint32_t id, bool unload) override {
        deleted.emplace_back(id, unload);
        // For a load that was never finished, objects[id] makes an empty entry whose get() is
        // null, so nothing is destroyed and the erase below drops the entry again.
        if (SceneObject* o = objects[id].get()) Object::destroyImmediate(o);
        objects.erase(id);
    }
    uint32_t GetSpineID(SceneObject* obj) const override {
        for (const auto& [id, o] : objects)
            if (o.get() == obj) return id;
        // Ids start at 1, so 0 is free to mean that the object belongs to no request.
        return 0;
    }
    // Builds the object of request i (with a child) and reports it loaded.
    SceneObject* Finish(size_t i) {
        Request& r = requests.at(i);
        SceneObject* o = SceneObject::create("spine" + std::to_string(r.id));
        SceneObject::create("bone", o->transform());
        // Stored before the callback runs, since the receiver may ask for the object's id or
        // delete it from inside that call. After such a deletion the returned pointer must not be
        // used.
        objects[r.id] = o;
        r.onLoaded(r.path, o, r.id);
        return o;
    }

private:
    uint32_t next_ = 1;
};

// One viewport whose clips and records cover only some routes: 1 to 5 and 5 to 6 have a camera
// path, 5 has a model clip, and ShopNode has no camera record. The missing-clip and missing-view
// tests rely on these gaps.
class LobbyViewportTest : public UiTest {
protected:
    LuaEnv env;
    TestSpines spines;
    // Owns the clips, as the animations get raw pointers. Each clip is its own heap object, so the
    // pointers stay valid when the vector grows.
    std::vector<std::unique_ptr<AnimationClip>> clips;
    SceneObject* cam = nullptr;
    SceneObject* modelRoot = nullptr;
    SceneObject* extra = nullptr;
    SceneObject* tilt = nullptr;
    LobbyViewport* view = nullptr;
    MobileScreenOrientation* mso = nullptr;
    std::vector<std::pair<int, int>> done;

    void SetUp() override {
        UiTest::SetUp();
        UiTextBindings::Bind(env);
        // A nil view is stored as false, because assigning nil would not lengthen the Lua array
        // and the hand-back would go unseen. The hero query has three shapes: hero 0 gives an
        // empty name, hero 2 two offsets, the others three.
        env.DoString(R"(
            views = {}
            function UIManager_SetLobbyView(v) views[#views + 1] = v or false end
            function DC_GetHeroData_LobbySpineInfo(hero, skin)
              if hero == 0 then return "", {} end
              if hero == 2 then return "hero2", {10, 20} end
              return "hero" .. hero .. "_" .. skin, {10, 20, 2}
            end)",
                     "lobby.lua");
        CSharpCallLuaUtil::Init(env);
        LobbySpineService::SetCurrent(&spines);

        cam = SceneObject::create("ViewCamera");
        auto* camera = cam->add<Camera>();
        auto* anim = cam->add<LegacyAnimation>();
        // A camera clip is named after the node left and the node entered. The ranges end at x 10
        // and 30, away from the records' x of 1 and 6, so the final x tells whether clip or record
        // placed the camera.
        anim->addClip(Ramp("1_5_LobbyCameraPath", TransformProperty::PositionX, 0, 10));
        anim->addClip(Ramp("5_6_LobbyCameraPath", TransformProperty::PositionX, 20, 30));
        tilt = SceneObject::create("Tilt");
        mso = cam->add<MobileScreenOrientation>();
        mso->setTager(tilt);
        modelRoot = SceneObject::create("ModelRoot");
        // The model root's clip name carries the entered node twice. Node 6 has no such clip and
        // falls back to its pose in modelVF.
        modelRoot->add<LegacyAnimation>()->addClip(
            Ramp("5_5_LobbyModelPath", TransformProperty::PositionY, 0, 5));
        extra = SceneObject::create("Extra");
        auto* ea = extra->add<LegacyAnimation>();
        ea->addClip(Ramp("1_5_LobbyCameraPath", TransformProperty::PositionZ, 0, 1));
        ea->addClip(Ramp("5_LobbyModelPath_Idle", TransformProperty::PositionZ, 5, 6));
        SceneObject* plain = SceneObject::create("Plain");

        view = cam->add<LobbyViewport>();
        view->viewCamera = cam->transform();
        view->cameraObj = camera;
        view->modelRoot = modelRoot;
        // One entry with clips, one empty reference and one animation without clips. The empty one
        // has to be skipped, while the clipless one still counts for the transition sound.
        view->somesAnimationArr = {ea, WeakRef<LegacyAnimation>(), plain->add<LegacyAnimation>()};
        SceneObject* anchor = SceneObject::create("Anchor5");
        anchor->transform()->setPosition(Vector3{1, 2, 8});
        view->cameraVF = {
            Vf(N::LobbyNode, {0, 0, 0}, 60), Vf(N::SelectMode, {1, 2, 3}, 40, anchor->transform()),
            Vf(N::RoomNode, {6, 0, 0}, 50), Vf(N::ChatNode, {7, 0, 0}, 45), Vf(N::SkinNode, {2, 0, 0}, 55)};
        view->modelVF = {{N::SelectMode, {5, 5, 5}, {}}, {N::RoomNode, {6, 6, 6}, {0, 90, 0}}};
        // The viewport starts in this frame and hands itself to the scripts, so its records,
        // cameras and model root must be filled in before it.
        Frame();
    }
    void TearDown() override {
        // The current service points at a member of this fixture, so it is cleared before the
        // fixture goes. Input is shared too: a reading left by a tilt test would reach the next
        // test.
        LobbySpineService::SetCurrent(nullptr);
        CSharpCallLuaUtil::ClearFuncation();
        Input::reset();
        UiTest::TearDown();
    }
    // A one-second clip moving a single property linearly; the empty path addresses the animated
    // object itself. Frames(25) reaches about the middle and Frames(60) runs past the end.
    AnimationClip* Ramp(const char* name, TransformProperty p, float from, float to) {
        clips.push_back(std::make_unique<AnimationClip>(name));
        clips.back()->setCurve("", p, AnimationCurve::linear(0, from, 1, to));
        return clips.back().get();
    }
    static ViewportFactor Vf(N node, Vector3 pos, float fov, Transform* ui = nullptr) {
        ViewportFactor f;
        f.nodeType = node;
        f.cameraDefPos = pos;
        f.fov = fov;
        f.uiNode = ui;
        return f;
    }
    LobbyViewport::Completion Record() {
        return [this](int node, int code) { done.emplace_back(node, code); };
    }
    // The click sounds the audio system started, at the click volume.
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        // The volume suffix is the fraction printed with six decimals and cut to four characters:
        // a volume of 80 would give 0.800000 and then @0.80.
        const std::string volume =
            "@" + std::to_string(SoundManager::Instance()->GetClickVolume() / 100.0f).substr(0, 4);
        for (const std::string& p : PlayedSounds()) {
            EXPECT_TRUE(p.ends_with(volume)) << p;
            out.push_back(p.substr(0, p.rfind('@')));
        }
        return out;
    }
    std::string Views() {
        return env.DoStringResult<std::string>(R"(
            local out = {}
            for i, v in ipairs(views) do out[i] = v and tostring(v:GetCurrentNodeType()) or "none" end
            return table.concat(out, ","))");
    }
    using Pairs = std::vector<std::pair<int, int>>;
};

TEST_F(LobbyViewportTest, StartHandsItselfToTheScriptsAndDestroyTakesItBack) {
    EXPECT_EQ(Views(), "1");
    SceneObject* temp = view->tempObj();
    ASSERT_TRUE(temp);
    EXPECT_EQ(temp->name(), "tempObj");
    EXPECT_EQ(temp->transform()->parent(), cam->transform());
    EXPECT_EQ(view->GetView(N::ShopNode), nullptr);
    Object::destroyImmediate(view);
    EXPECT_EQ(env.DoStringResult<std::string>("return tostring(views[2])"), "false");

    // A node given twice keeps its first record.
    auto* again = SceneObject::create("Again")->add<LobbyViewport>();
    again->cameraVF = {Vf(N::RoomNode, {6, 0, 0}, 50), Vf(N::RoomNode, {99, 0, 0}, 99)};
    again->modelVF = {{N::RoomNode, {}, {}}, {N::RoomNode, {}, {}}};
    Frame();
    ASSERT_TRUE(again->GetView(N::RoomNode));
    EXPECT_EQ(again->GetView(N::RoomNode)->fov, 50);
    EXPECT_TRUE(log.contains(LogType::Error, "camera node 6 is given twice"));
    EXPECT_TRUE(log.contains(LogType::Error, "model node 6 is given twice"));
    EXPECT_TRUE(log.contains(LogType::Error, "has no view camera"));
    // Slot 3, as the first viewport and its hand-back fill 1 and 2. The node is still 1 although
    // this viewport has a record for node 6 alone.
    EXPECT_EQ(env.DoStringResult<int>("return views[3]:GetCurrentNodeType()"), 1);
}

// Node, field of view, sounds and model clip change inside the ChangeView call, while the camera
// moves over the following frames and the completion waits for the end of the path.
TEST_F(LobbyViewportTest, APathPlaysThroughFramesAndCompletesWithCodeZero) {
    view->ChangeView(5, Record());
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(view->GetCurrentNodeType(), N::SelectMode);
    EXPECT_FLOAT_EQ(cam->get<Camera>()->fieldOfView(), 40);
    // The extra animation plays the path, then its idle clip queued after it; one transition
    // sound per non-empty entry.
    EXPECT_TRUE(extra->get<LegacyAnimation>()->isPlaying("1_5_LobbyCameraPath"));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"event:/re_ui/ui_move_1", "event:/re_ui/ui_move_1"}));
    EXPECT_TRUE(modelRoot->get<LegacyAnimation>()->isPlaying("5_5_LobbyModelPath"));
    Frames(25);  // half the path
    EXPECT_TRUE(done.empty());
    // About half of the one-second path, so x is near 5; a frame moves about 0.2, which the
    // tolerance covers.
    EXPECT_NEAR(cam->transform()->position().x, 5, 0.3);
    Frames(30);
    EXPECT_EQ(done, (Pairs{{5, 0}}));
    EXPECT_FALSE(view->isPlaying());
    EXPECT_FALSE(cam->get<LegacyAnimation>()->enabled());
    EXPECT_NEAR(cam->transform()->position().x, 10, 1e-3);
    EXPECT_TRUE(extra->get<LegacyAnimation>()->isPlaying("5_LobbyModelPath_Idle"));
    Frames(5);
    EXPECT_EQ(done.size(), 1u);
}

// Both refusals answer inside the call and leave node, camera and sounds untouched. ShopNode is
// refused because cameraVF has no record for it, and that must also work without a completion.
TEST_F(LobbyViewportTest, TheCurrentNodeOrANodeWithoutAViewCompletesWithCodeOne) {
    view->ChangeView(N::LobbyNode, Record());
    view->ChangeView(N::ShopNode, Record());
    view->ChangeView(N::ShopNode);  // without a completion
    EXPECT_EQ(done, (Pairs{{1, 1}, {3, 1}}));
    EXPECT_EQ(view->GetCurrentNodeType(), N::LobbyNode);
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(cam->transform()->position(), (Vector3{0, 0, 0}));
    EXPECT_TRUE(Sounds().empty());
}

// The interrupted transition reports 1 before the new one reports 0, both within the second
// ChangeView. The new clip is put straight at its end; it is 5_6 and not 1_6 because the first
// call had already made 5 the current node.
TEST_F(LobbyViewportTest, ASecondTransitionCutsTheFirstShortAndEndsAtOnce) {
    view->ChangeView(N::SelectMode, Record());
    Frame();
    view->ChangeView(N::RoomNode, Record());
    EXPECT_EQ(done, (Pairs{{5, 1}, {6, 0}}));
    EXPECT_FALSE(view->isPlaying());
    EXPECT_NEAR(cam->transform()->position().x, 30, 1e-3);  // the end of 5_6_LobbyCameraPath
    EXPECT_FALSE(cam->get<LegacyAnimation>()->enabled());
    // No model clip for the room: the model root takes the node's pose.
    EXPECT_EQ(modelRoot->transform()->position(), (Vector3{6, 6, 6}));
    EXPECT_NEAR(modelRoot->transform()->eulerAngles().y, 90, 1e-3);
    EXPECT_FALSE(modelRoot->get<LegacyAnimation>()->enabled());
    Frames(60);
    EXPECT_EQ(done.size(), 2u);
}

// Without a clip for the route the camera takes the record's position and the completion comes
// inside the call, still with code 0: a missing path is no refusal.
TEST_F(LobbyViewportTest, AMissingPathPutsTheCameraAtTheNodeAndSoundsFollowTheRoute) {
    view->ChangeView(N::ChatNode, Record());
    EXPECT_EQ(done, (Pairs{{7, 0}}));
    EXPECT_EQ(cam->transform()->position(), (Vector3{7, 0, 0}));
    view->ChangeView(N::LobbyNode, Record());
    // Changes the starting node without a transition, so nothing is reported for it and the next
    // ChangeView starts from SkinNode.
    view->SetCurrentNodeType(N::SkinNode);
    view->ChangeView(N::LobbyNode, Record());
    EXPECT_EQ(done, (Pairs{{7, 0}, {1, 0}, {1, 0}}));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"event:/re_ui/ui_turn_1", "event:/re_ui/ui_turn_1",
                                                  "event:/re_ui/ui_turn_2", "event:/re_ui/ui_turn_2"}));
    // The rules in their order.
    EXPECT_EQ(LobbyViewport::TransitionSound(N::LobbyNode, N::SelectMode), "event:/re_ui/ui_move_1");
    EXPECT_EQ(LobbyViewport::TransitionSound(N::LobbyNode, N::RoomNode), "event:/re_ui/ui_move_2");
    EXPECT_EQ(LobbyViewport::TransitionSound(N::RoomNode, N::LobbyNode), "event:/re_ui/ui_back_1");
    EXPECT_EQ(LobbyViewport::TransitionSound(N::RoomNode, N::SelectMode), "event:/re_ui/ui_back_2");
    EXPECT_EQ(LobbyViewport::TransitionSound(N::LobbyNode, N::SkinNode), "");
    view->somesAnimationArr.clear();
    view->ChangeView(N::RoomNode);
    EXPECT_EQ(Sounds().size(), 4u);  // no entries, no sound
}

// SetCurrentNodeType applies the open set at once, and ChangeView applies it before the camera
// moves. Node 5 alone is in the set here.
TEST_F(LobbyViewportTest, TheTiltIsOnExactlyOnOpenNodes) {
    view->AddOpenSet(5);
    view->SetCurrentNodeType(N::LobbyNode);
    EXPECT_FALSE(mso->enabled());
    view->ChangeView(N::SelectMode, Record());
    EXPECT_TRUE(mso->enabled());  // switched before the transition
    Frames(60);
    EXPECT_TRUE(mso->enabled());
    view->ChangeView(N::LobbyNode, Record());  // no path back: ends at once
    EXPECT_FALSE(mso->enabled());
    // The tilt component sits on the camera object, and switching it off resets that object's
    // local rotation.
    EXPECT_EQ(cam->transform()->localEulerAngles(), (Vector3{0, 0, 0}));
}

TEST_F(LobbyViewportTest, UiRootsSitBeforeTheUiCameraAsTheAnchorBeforeTheViewCamera) {
    view->ChangeView(N::SelectMode);
    // Lets the path run out first, since a playing clip would overwrite the camera position set
    // next.
    Frames(60);
    cam->transform()->setPosition(Vector3{1, 2, 3});
    SceneObject* uiCam = SceneObject::create("UICamera");
    uiCam->transform()->setPosition(Vector3{100, 0, 0});
    uiCam->transform()->setEulerAngles(Vector3{0, 90, 0});
    Camera* ui = uiCam->add<Camera>();
    SceneObject* root = SceneObject::create("Root");
    // The last argument scales the anchor's distance: 8 - 3 = 5, times 2 is 10, and 100 + 10 gives
    // the 110 below.
    view->LimitUIByNode(root->transform(), ui, 2.0f);
    // The anchor is 5 ahead of the view camera; the root 10 ahead of the UI camera (turned to +x).
    EXPECT_NEAR(root->transform()->position().x, 110, 1e-3);
    EXPECT_NEAR(root->transform()->position().z, 0, 1e-3);
    view->SetCurrentNodeType(N::ShopNode);  // no record: nothing moves
    root->transform()->setPosition(Vector3{});
    view->LimitUIByNode(root->transform(), ui, 2.0f);
    EXPECT_EQ(root->transform()->position(), (Vector3{0, 0, 0}));
}

TEST_F(LobbyViewportTest, TheLobbyModelLoadsOnceReplacesAndDiscardsStaleLoads) {
    view->SetLobbyModel(1, 2);
    ASSERT_EQ(spines.requests.size(), 1u);
    EXPECT_EQ(spines.requests[0].path, "GameResources/spines/hero1_2.prefab");
    EXPECT_EQ(spines.requests[0].animation, "lobbyidle");
    EXPECT_EQ(view->nSpineID(), 1u);
    SceneObject* m = spines.Finish(0);
    EXPECT_EQ(view->spineObj(), m);
    EXPECT_EQ(m->transform()->parent(), modelRoot->transform());
    EXPECT_EQ(m->layer(), ClientCharacterManager::GetRenderLayer());
    EXPECT_EQ(m->transform()->child(0)->sceneObject()->layer(), ClientCharacterManager::GetRenderLayer());
    // The offsets {10, 20, 2} are x, y and a uniform scale, not a third coordinate, so z stays 0.
    EXPECT_EQ(m->transform()->localPosition(), (Vector3{10, 20, 0}));
    EXPECT_EQ(m->transform()->localScale(), (Vector3{2, 2, 2}));

    view->SetLobbyModel(1, 2);  // same path: nothing
    view->SetLobbyModel(0, 0);  // empty name: nothing
    EXPECT_EQ(spines.requests.size(), 1u);

    view->SetLobbyModel(2, 1);  // replaces the shown model
    view->SetLobbyModel(3, 1);  // replaces the loading one
    // Id 1 had its object shown and id 2 was still loading; both are deleted with the unload flag
    // set.
    EXPECT_EQ(spines.deleted, (std::vector<std::pair<uint32_t, bool>>{{1, true}, {2, true}}));
    ASSERT_EQ(spines.requests.size(), 3u);
    spines.Finish(1);  // the manager delivers the replaced load anyway: it is discarded
    // The late object belongs to id 2, so the last deletion has to name 2 and not the current id
    // 3, whose load is still wanted.
    EXPECT_EQ(spines.deleted.back(), (std::pair<uint32_t, bool>{2, true}));
    EXPECT_EQ(view->spineObj(), nullptr);
    spines.Finish(2);
    EXPECT_EQ(view->nSpineID(), 3u);
    ASSERT_TRUE(view->spineObj());

    Object::destroyImmediate(view);
    EXPECT_EQ(spines.deleted.back(), (std::pair<uint32_t, bool>{3, true}));
}

// Both failures come before any request is made. The path stays empty after the first, so asking
// for the same model again is not mistaken for a repeat and reaches the second error.
TEST_F(LobbyViewportTest, WithoutTheQueryOrTheManagerTheModelIsKeptAndTheErrorSaid) {
    LobbySpineService::SetCurrent(nullptr);
    view->SetLobbyModel(1, 2);
    EXPECT_TRUE(log.contains(LogType::Error, "no skeletal-animation manager"));
    EXPECT_EQ(view->curSpinePath(), "");
    LobbySpineService::SetCurrent(&spines);
    CSharpCallLuaUtil::ClearFuncation();
    view->SetLobbyModel(1, 2);
    EXPECT_TRUE(log.contains(LogType::Error, "DC_GetHeroData_LobbySpineInfo"));
    EXPECT_TRUE(spines.requests.empty());
}

// The first three offsets are x, y and uniform scale. With fewer than three they are all ignored,
// so {10, 20} gives position zero and scale 1; a fourth value has no effect.
TEST_F(LobbyViewportTest, SpinePosesReadThreeOffsetsOrTheDefault) {
    struct Case {
        std::vector<float> offset;
        Vector3 pos;
        float scale;
    };
    SceneObject* o = SceneObject::create("m");
    for (const Case& c : {Case{{10, 20}, {0, 0, 0}, 1}, Case{{10, 20, 2}, {10, 20, 0}, 2},
                          Case{{}, {0, 0, 0}, 1}, Case{{1, 2, 3, 4}, {1, 2, 0}, 3}}) {
        // One object goes through all the cases, so InitSpinePos has to overwrite the pose left by
        // the previous case and this rotation.
        o->transform()->setLocalEulerAngles(Vector3{10, 20, 30});
        LobbyViewport::InitSpinePos(o, c.offset);
        EXPECT_EQ(o->transform()->localPosition(), c.pos);
        EXPECT_EQ(o->transform()->localScale(), (Vector3{c.scale, c.scale, c.scale}));
        EXPECT_EQ(o->transform()->localEulerAngles(), (Vector3{0, 0, 0}));
    }
    LobbyViewport::InitSpinePos(nullptr, {});
}

// The callbacks fold node and code into one number: the first call to 7 completes with 0 and gives
// 70, the second finds 7 already current and gives 71.
TEST_F(LobbyViewportTest, ScriptsDriveTheViewportThroughItsBinding) {
    env.DoString(R"(
        local v = views[1]
        v:AddOpenSet(5)
        got = {}
        v:ChangeView(7, function(node, code) got[#got + 1] = node * 10 + code end)
        v:ChangeView(7, function(node, code) got[#got + 1] = node * 10 + code end))",
                 "drive.lua");
    EXPECT_EQ(env.DoStringResult<std::string>("return table.concat(got, ',')"), "70,71");
    EXPECT_EQ(env.DoStringResult<int>("return views[1]:GetCurrentNodeType()"), 7);
    EXPECT_EQ(env.DoStringResult<float>("return views[1]:GetView(5)[1]"), 40.0f);
    EXPECT_TRUE(env.DoStringResult<bool>("return views[1]:GetView(3) == nil"));
    EXPECT_EQ(view->openSets().count(5), 1u);
}

// Tilt ---------------------------------------------------------------------------------------

class TiltTest : public LobbyViewportTest {
protected:
    // T after one late frame with the reading, for an axis pair.
    Vector3 OneFrame(MotionAxial a1, MotionAxial a2, Vector3 reading) {
        // A new holder and target per call, so the smoothed value starts at zero and one frame
        // brings it 0.2 of the way to its target.
        SceneObject* target = SceneObject::create("target");
        SceneObject* holder = SceneObject::create("holder");
        auto* m = holder->add<MobileScreenOrientation>();
        m->setTager(target);
        m->motionAxial1 = a1;
        m->motionAxial2 = a2;
        m->setUp.maxTilt = 40;
        m->setUp.minTilt = 30;
        m->setUp.minturnSpeed = 20;
        Input::setAcceleration(reading);
        Frame();
        const Vector3 t = m->m_tagerTransform();
        EXPECT_EQ(m->m_MobileOrientation(), reading);
        Object::destroyImmediate(holder);
        Object::destroyImmediate(target);
        return t;
    }
};

// The expected values are 0.2 of each axis target: x is 0.2 * 0.25 * 40 = 2, y is 0.2 * -17.5 =
// -3.5, and z is 0.2 * 0.5 * 30 = 3 in size, or with 40 it is 4 for All and for x with z. Under
// All the z angle is negative, in a pair positive.
TEST_F(TiltTest, AxisPairsDriveTheirAngles) {
    using A = MotionAxial;
    const Vector3 r{0.5f, 0.25f, -0.5f};  // yaw target -17.5 (turn 35), tiltY 40, tiltZ 30
    struct Case {
        A a1, a2;
        Vector3 want;
    };
    // The order within a mixed pair of x, y and z does not matter, but All counts only together
    // with All. {All, x}, {None, y} and {y, y} match no rule and leave zero.
    for (const Case& c :
         {Case{A::All, A::All, {2.0f, -3.5f, -4.0f}}, Case{A::x, A::z, {2.0f, 0, 4.0f}},
          Case{A::z, A::x, {2.0f, 0, 4.0f}}, Case{A::x, A::y, {2.0f, -3.5f, 0}},
          Case{A::y, A::x, {2.0f, -3.5f, 0}}, Case{A::x, A::None, {2.0f, 0, 0}},
          Case{A::y, A::z, {0, -3.5f, 3.0f}}, Case{A::z, A::y, {0, -3.5f, 3.0f}},
          Case{A::y, A::None, {0, -3.5f, 0}}, Case{A::z, A::None, {0, 0, 3.0f}}, Case{A::None, A::None, {}},
          Case{A::All, A::x, {}}, Case{A::None, A::y, {}}, Case{A::x, A::All, {}}, Case{A::y, A::y, {}}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.a1)) + "," + std::to_string(static_cast<int>(c.a2)));
        const Vector3 t = OneFrame(c.a1, c.a2, r);
        EXPECT_NEAR(t.x, c.want.x, 1e-4);
        EXPECT_NEAR(t.y, c.want.y, 1e-4);
        EXPECT_NEAR(t.z, c.want.z, 1e-4);
    }
    // A negative x reading turns at the minimum speed.
    EXPECT_NEAR(OneFrame(A::y, A::None, {-0.5f, 0, 0}).y, 0.2f * 10.0f, 1e-4);
}

TEST_F(TiltTest, TheDefaultTiltYawsTheTargetSmoothlyAndDisablingResets) {
    tilt->transform()->setLocalPosition(Vector3{1, 2, 3});
    mso->setTager(tilt);  // rest pose now
    Input::setAcceleration(Vector3{1, 0, 0});
    Frame(0.02f);
    EXPECT_NEAR(mso->m_tagerTransform().y, -7.0f, 1e-4);  // 0.2 of -35
    // Rotation moves 15 × 0.02 = 0.3 of the way to yaw -7.
    EXPECT_NEAR(tilt->transform()->localEulerAngles().y, 360.0f - 2.1f, 0.02);
    EXPECT_NEAR(tilt->transform()->localEulerAngles().x, 0, 1e-3);
    EXPECT_EQ(tilt->transform()->localPosition(), (Vector3{1, 2, 3}));  // rotation mode only
    Frames(200, 0.02f);
    EXPECT_NEAR(tilt->transform()->localEulerAngles().y, 360.0f - 35.0f, 0.05);

    // Position mode: toward rest + (T.y, -T.x, T.z) × 1.5.
    mso->motionMode = MotionMode::Postion;
    Frame(0.02f);
    // m_tagerPos holds the offset before the factor 1.5: T.y is -35, and the object then settles
    // at 1 - 52.5 = -51.5.
    EXPECT_NEAR(mso->m_tagerPos().x, -35.0f, 1e-2);
    Frames(200, 0.02f);
    EXPECT_NEAR(tilt->transform()->localPosition().x, 1 - 35.0f * 1.5f, 0.05);

    cam->transform()->setLocalEulerAngles(Vector3{0, 30, 0});
    // Disabling clears the smoothed values and the rotation of the component's own object, which
    // is the camera and not the target.
    mso->setEnabled(false);
    EXPECT_EQ(mso->m_tagerTransform(), (Vector3{0, 0, 0}));
    EXPECT_EQ(mso->m_tagerPos(), (Vector3{0, 0, 0}));
    EXPECT_EQ(cam->transform()->localEulerAngles(), (Vector3{0, 0, 0}));
    const Vector3 kept = tilt->transform()->localPosition();
    Frames(5);
    EXPECT_EQ(tilt->transform()->localPosition(), kept);  // disabled: no late frames
}

}  // namespace
