// The layered animation component on an imported hero: its graph and layers, masked layers and
// layer weights over the real skeleton, the states it loads from its lists, and bad
// configurations.
#include <stdexcept>

#include "engine/SceneObject.h"
#include "model_runtime/CvornMdxAnimCtrl.h"
#include "tests/model_runtime/LayeredFixture.h"

namespace {

// Tests a CvornMdxAnimCtrl on a copy of the imported hero by reading back which action moves each
// bone. SetUp imports the hero and copies it, and Add fills in the layer count, masks and state
// lists. The first Frame() initialises the component from those settings, so a test changes them
// beforehand and plays, fades or stops states afterwards. Pose checks need a further frame,
// whereas playing flags can be read at once. Two tests go another way: one gives the component bad
// settings, one works on a LayerStateManager directly.
class LayeredAnimationTest : public LayeredTest {
protected:
    void SetUp() override {
        LayeredTest::SetUp();
        Import(LayeredHero());
        // Bare() copies the template, so the import has to come first.
        obj = Bare();
    }
    // The component with one list of states per layer, layer 1 masked to the spine and below.
    CvornMdxAnimCtrl* Add(int layers, const std::vector<std::string>& states, bool masked = true) {
        auto* c = obj->add<CvornMdxAnimCtrl>();
        c->setLayers(layers);
        std::vector<std::shared_ptr<AvatarMask>> masks;
        // Every layer gets a mask object, because the component rejects a mask array whose length
        // differs from the layer count. A mask without paths holds nothing back: layer 0 still
        // moves the root and the thigh.
        for (int i = 0; i < layers; ++i) {
            auto m = std::make_shared<AvatarMask>();
            // The last argument takes in the bones below the spine as well, which is why the hand
            // follows layer 1 too.
            if (i == 1 && masked) m->addTransformPath(obj->transform(), Bone(obj, "Bip01 Spine1"), true);
            masks.push_back(m);
        }
        c->m_AvatarMask = masks;
        c->m_StatesList.resize(static_cast<size_t>(layers));
        for (auto& list : c->m_StatesList) {
            // The list is optional, so it must exist before anything is pushed. With no state
            // names it stays present but empty, which differs from having no list.
            list.states.emplace();
            for (const std::string& s : states) list.states->push_back(EditorState{Clip(s), s, true});
        }
        return c;
    }
    SceneObject* obj = nullptr;
};

}  // namespace

TEST_F(LayeredAnimationTest, AnUpperLayerDrivesOnlyTheBonesItsMaskAdmits) {
    CvornMdxAnimCtrl* c = Add(2, {"idle", "run", "cast"});
    c->setKDefaultStateName("idle");
    Frame();  // first run: initialised, the default plays on both layers
    ASSERT_TRUE(c->ReadyToUse());
    EXPECT_TRUE(c->IsPlaying(0, "idle"));
    EXPECT_TRUE(c->IsPlaying(1, "idle"));
    EXPECT_TRUE(c->Play(0, "run", 1.0f));
    EXPECT_TRUE(c->Play(1, "cast", 1.0f));
    Frames(3);
    // Run places each bone two idle steps from its parent, so ActionAt gives 2 - 1 = 1, which is
    // kRun; cast gives 3 - 1 = 2. The keys are constant within an action, so the time reached does
    // not matter.
    EXPECT_EQ(ActionAt(obj, "Bip01"), kRun);
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
    EXPECT_EQ(ActionAt(obj, "Bip01 Spine1"), kCast);
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kCast);

    // A layer of weight 0 lays nothing over the base.
    c->m_LayerStateManager->m_LayerMixer.setInputWeight(1, 0.0f);
    // The new weight shows in the bones once the graph has been evaluated again, hence a frame
    // after each change.
    Frame();
    EXPECT_EQ(ActionAt(obj, "Bip01 Spine1"), kRun);
    c->m_LayerStateManager->m_LayerMixer.setInputWeight(1, 1.0f);
    Frame();
    EXPECT_EQ(ActionAt(obj, "Bip01 Spine1"), kCast);

    // With the upper layer stopped, the upper body follows the base layer again.
    c->Stop(1);
    Frame();
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kRun);
    // Stop(1) ended one layer; the base layer still counts as playing until Stop() without a layer
    // ends both.
    EXPECT_TRUE(c->isPlaying());
    c->Stop();
    EXPECT_FALSE(c->isPlaying());
}

TEST_F(LayeredAnimationTest, GraphNamesFollowTheObjectAndItsParent) {
    SceneObject* parent = SceneObject::create("B");
    SceneObject* a = SceneObject::create("A", parent->transform());
    SceneObject* alone = SceneObject::create("A");
    // Both objects are called A, so the parent alone accounts for the different graph names:
    // "A_B_" under B, plain "A" at the root.
    for (SceneObject* o : {a, alone}) {
        auto* c = o->add<CvornMdxAnimCtrl>();
        c->m_AvatarMask = std::vector<std::shared_ptr<AvatarMask>>{nullptr};
    }
    Frame();
    EXPECT_EQ(a->get<CvornMdxAnimCtrl>()->m_Graph.name(), "A_B_");
    EXPECT_EQ(alone->get<CvornMdxAnimCtrl>()->m_Graph.name(), "A");
    EXPECT_NE(a->get<Animator>(), nullptr);  // the graph needs one to write into
}

TEST_F(LayeredAnimationTest, BadLayerSetUpsLeaveNoLayers) {
    struct Case {
        int layers;
        int masks;  // -1: no mask array
        const char* error;
    };
    // One mask for two layers and no mask array for one layer give the same error. In the last
    // case the lengths agree at 0, leaving the layer count as the fault.
    for (const Case& k : {Case{2, 1, "Avatar mask数组长度与图层数不一致"},
                          Case{1, -1, "Avatar mask数组长度与图层数不一致"}, Case{0, 0, "图层不能小于1"}}) {
        SCOPED_TRACE(k.error);
        // Two cases expect the same text, so an error left from the first would satisfy the
        // second.
        log.clear();
        SceneObject* o = Bare();
        auto* c = o->add<CvornMdxAnimCtrl>();
        c->setLayers(k.layers);
        if (k.masks >= 0)
            c->m_AvatarMask = std::vector<std::shared_ptr<AvatarMask>>(static_cast<size_t>(k.masks));
        // A valid state is supplied, so the empty answers below come from the rejected layers and
        // not from a lack of clips.
        c->m_StatesList = std::vector<EditorStateManager>(1);
        c->m_StatesList[0].states = std::vector<EditorState>{EditorState{Clip("run"), "run", true}};
        Frame();
        EXPECT_TRUE(log.contains(LogType::Error, k.error));
        // Ready means that initialisation has run, not that it produced layers.
        EXPECT_TRUE(c->ReadyToUse());
        EXPECT_FALSE(c->Play(0, "run", 1.0f));
        EXPECT_EQ(c->GetClipCount(0), 0);
        EXPECT_EQ(c->GetState("run", 0), nullptr);
        // A state that cannot be found counts as done, so code waiting for its end is not held up.
        EXPECT_TRUE(c->CheckLayerStatesIsDone("run", 0));
        c->CrossFade(0, "run", 0.2f);
        EXPECT_FALSE(c->isPlaying());
    }
}

TEST_F(LayeredAnimationTest, LayersOfOneNameAreLoggedAndKept) {
    PlayableGraph g = PlayableGraph::create("g");
    LayerStateManager m(g, g.createLayerMixer(1), obj->add<Animator>());
    for (int i = 0; i < 2; ++i) {
        LayerState l;
        l.name = "layer0";
        l.playable = g.createScript(std::make_unique<CvornMdxAnimCtrlPlayable>(), 1);
        m.AddLayerState(l);
    }
    EXPECT_EQ(log.count(LogType::Error), 1u);
    EXPECT_TRUE(log.contains(LogType::Error, "图层名称不可重复!"));
    EXPECT_EQ(m.m_LayerStates.size(), 2u);
    // The mixer was created with one input and grew to two with the second layer, even though that
    // layer's name was logged as a duplicate.
    EXPECT_EQ(m.m_LayerMixer.inputCount(), 2);
    EXPECT_EQ(m.GetLayerState(1)->index, 1);
    EXPECT_EQ(m.GetLayerState(5), nullptr);
    EXPECT_EQ(m.GetLayerState(std::string("missing")), nullptr);
    EXPECT_TRUE(log.contains(LogType::Error, "没有找到动画图层missing"));
    m.RemoveLayerState(7);
    EXPECT_TRUE(log.contains(LogType::Error, "没有对应的图层id:7"));
    m.RemoveLayerState(0);
    // The former layer 1 moves down to index 0, so an index kept from before a removal may name
    // another layer.
    EXPECT_EQ(m.GetLayerState(0)->index, 0);  // renumbered
    // No component owns this graph, so the test destroys it itself.
    g.destroy();
}

TEST_F(LayeredAnimationTest, LegacyClipsAndMissingClipsAreRefused) {
    CvornMdxAnimCtrl* c = Add(1, {"idle"});
    Frame();
    // Imported clips are made for the legacy component.
    try {
        c->AddState(0, Clip("run"), "run");
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW so
        // that the message can be compared.
        ADD_FAILURE() << "a legacy clip was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(
            e.what(),
            "Legacy clip run cannot be used in this component. Set .legacy property to false before using "
            "this clip");
    }
    EXPECT_THROW(c->setClip(Clip("run")), std::invalid_argument);
    // The one clip is idle, which the state list loaded although it is an imported clip like run;
    // the refused calls added nothing.
    EXPECT_EQ(c->GetClipCount(0), 1);
    try {
        c->RemoveClip(nullptr, 0);
        ADD_FAILURE() << "a null clip was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "clip");
    }

    // A clip made for this component is added, and the layer's list follows the table.
    auto* clip = new AnimationClip("thigh");
    kept.push_back(clip);
    clip->setCurve("Bip01/Bip01 L Thigh", TransformProperty::PositionX,
                   AnimationCurve({{0, 5, 0, 0}, {1, 5, 0, 0}}));
    c->AddState(0, clip, "thigh");
    ASSERT_EQ(c->GetClipCount(0), 2);
    ASSERT_EQ(c->m_StatesList[0].states->size(), 2u);
    EXPECT_EQ((*c->m_StatesList[0].states)[1].name, "thigh");
    // Removal also updates the layer's list, from two entries to one, leaving thigh as the sole
    // clip.
    c->RemoveState(0, "idle");
    EXPECT_EQ(c->m_StatesList[0].states->size(), 1u);
    std::vector<AnimationClip*> clips;
    c->GetAnimationClips(clips);
    EXPECT_EQ(clips, std::vector<AnimationClip*>{clip});
    // Out-of-range layers answer nothing.
    c->AddState(3, clip, "x");
    EXPECT_EQ(c->GetClipCount(3), 0);
    EXPECT_TRUE(c->CheckLayerStatesIsDone("thigh", 3));
}

TEST_F(LayeredAnimationTest, CrossFadesRunAtSpeedOneAndDefaultsPlayOnEveryLayer) {
    CvornMdxAnimCtrl* c = Add(2, {"idle", "run", "cast"});
    c->setKDefaultStateName("idle");
    c->setPlayAutomatically(false);
    Frame();
    EXPECT_FALSE(c->isPlaying());
    c->setPlayAutomatically(true);
    // Without a state name the default starts on both layers, so the result must be checked with
    // IsPlaying and not by the return value.
    EXPECT_FALSE(c->Play(0));  // answers false even when it plays
    EXPECT_TRUE(c->IsPlaying(0, "idle"));
    EXPECT_TRUE(c->IsPlaying(1, "idle"));

    c->Play(0, "run", 2.0f);
    c->Blend(0, "cast", 1.0f, 0.0f);
    c->GetState("cast", 0)->setSpeed(3.0f);
    // The fade resets both sides: cast drops from 3 to 1, and run, started with 2, reads 1 as
    // well.
    c->CrossFade(0, "cast", 0.2f);
    EXPECT_EQ(c->GetState("cast", 0)->speed(), 1.0f);
    EXPECT_EQ(c->GetState("run", 0)->speed(), 1.0f);
    EXPECT_EQ((*c)["run"]->speed(), 1.0f);

    // Disabling stops everything and the graph; enabling plays the default again.
    c->setEnabled(false);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FALSE(c->m_Graph.isPlaying());
    c->setEnabled(true);
    EXPECT_TRUE(c->m_Graph.isPlaying());
    EXPECT_TRUE(c->IsPlaying(0, "idle"));
    // The handle is copied first because c cannot be read after its destruction. The copy refers
    // to the same graph and so shows that the component destroyed it.
    PlayableGraph g = c->m_Graph;
    Object::destroyImmediate(c);
    EXPECT_FALSE(g.isValid());
}

TEST_F(LayeredAnimationTest, StateListsWithoutStatesLoadNothing) {
    CvornMdxAnimCtrl* c = Add(1, {});
    // This removes the list itself; the first frame then creates one holding an entry for the
    // default name.
    c->m_StatesList[0].states.reset();
    c->setKDefaultStateName("Default");
    Frame();
    ASSERT_TRUE(c->m_StatesList[0].states.has_value());
    EXPECT_EQ(c->m_StatesList[0].states->size(), 1u);  // the default entry, without a clip
    EXPECT_EQ(c->GetClipCount(0), 0);
    // The entry has no clip, so no state was made from it and there is nothing to play.
    EXPECT_FALSE(c->Play(0, "Default", 1.0f));
}

TEST_F(LayeredAnimationTest, StateViewsForwardAndEnumerate) {
    CvornMdxAnimCtrl* c = Add(1, {"idle", "run"});
    Frame();
    std::unique_ptr<::State> run = c->GetState("run", 0);
    ASSERT_NE(run, nullptr);
    run->setWeight(0.5f);
    EXPECT_EQ(run->weight(), 0.5f);
    EXPECT_NEAR(run->length(), Clip("run")->length(), 1e-6f);
    std::vector<std::string> names;
    StateViewEnumerator e = c->GetStates(0).GetEnumerator();
    while (e.MoveNext()) names.push_back(e.Current()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"idle", "run"}));
    EXPECT_FALSE(c->GetStates(4).GetEnumerator().MoveNext());  // no such layer: nothing
    c->RemoveState(0, "run");
    // The view outlives the state it refers to. After the removal it reports itself invalid and
    // reading the time throws, so held views need an isValid() check.
    EXPECT_FALSE(run->isValid());
    EXPECT_THROW(run->time(), std::logic_error);
}
