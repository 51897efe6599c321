// The ribbon visibility switch frame by frame, with the part's display switch, on copies of a
// ribbon part laid out as the importer lays it out.
#include "model_runtime/CVornEffectManagerRibbon.h"

#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "tests/model_runtime/TrackFixture.h"

namespace {

using namespace TrackTest;

class RibbonTracks : public TrackFixture {
protected:
    // Mesh holder, renderer and trail, then the owner, the marker and the filled track, on an
    // inactive template; answers an active copy.
    SceneObject* Ribbon(std::vector<bool> keys, bool display = true) {
        SceneObject* tpl = SceneObject::create("ribbon");
        tpl->setActive(false);
        tpl->add<MeshHolder>();
        tpl->add<MeshRenderer>();
        auto* trail = tpl->add<RibbonTrail>();
        auto* owner = tpl->add<CVornEffectManagerRibbon>();
        tpl->add<DisplayPart>()->_display = display;
        auto& t = owner->_visible.emplace();
        t._Trail = trail;
        t.bVisible = std::move(keys);
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        return c;
    }
    std::vector<bool> Shown(SceneObject* obj, const std::vector<int32_t>& keys) {
        auto* owner = obj->get<CVornEffectManagerRibbon>();
        Feed([owner](int32_t k) { owner->FrameUpdate(k); });
        std::vector<bool> out;
        for (int32_t k : keys) {
            Frame(k);
            out.push_back(obj->get<MeshRenderer>()->enabled());
        }
        return out;
    }
};

TEST_F(RibbonTracks, TheRibbonShowsOnItsKeyedFramesAndPastTheEnd) {
    SceneObject* obj = Ribbon({false, true, true, false});
    auto* owner = obj->get<CVornEffectManagerRibbon>();
    ASSERT_TRUE(owner->complete());
    EXPECT_EQ(owner->_visible->_Trail.get(), obj->get<RibbonTrail>());  // the copy's own trail
    EXPECT_FALSE(obj->get<MeshRenderer>()->enabled());                  // frame 0 at creation
    EXPECT_EQ(Shown(obj, {1, 2, 3, 4, 30, -1, 0}),
              (std::vector<bool>{true, true, false, true, true, true, false}));
    EXPECT_TRUE(owner->_visible->SetObjectMain(obj));
    EXPECT_FALSE(owner->_visible->SetObjectMain(SceneObject::create("empty")));
}

TEST_F(RibbonTracks, AHiddenDisplaySwitchKeepsItHidden) {
    SceneObject* obj = Ribbon({true}, false);
    EXPECT_EQ(Shown(obj, {0, 1}), (std::vector<bool>{false, false}));
}

TEST_F(RibbonTracks, WithoutMarkerOrKeysTheRendererShows) {
    // The template itself: the owner was made before its marker and track, so it stays incomplete
    // and shows the ribbon.
    SceneObject* early = SceneObject::create("early");
    early->add<MeshRenderer>()->setEnabled(false);
    auto* owner = early->add<CVornEffectManagerRibbon>();
    early->add<DisplayPart>();
    owner->_visible.emplace().bVisible = {false};
    EXPECT_FALSE(owner->complete());
    EXPECT_TRUE(early->get<MeshRenderer>()->enabled());
    owner->FrameUpdate(0);
    EXPECT_TRUE(early->get<MeshRenderer>()->enabled());
    // No keys at all: shown.
    EXPECT_EQ(Shown(Ribbon({}), {0, 5}), (std::vector<bool>{true, true}));
}

}  // namespace
