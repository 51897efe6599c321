// The 2D skeleton manager on skeleton templates loaded from real bundles: the "_ui"/"_mesh" path
// variants, pending loads and their cancelling, default animations and their fallback, plays with
// completion, event, start and end callbacks delivered by the skeleton runtime through real
// frames, recycled callback records, wrapped objects and bad input.
#include <algorithm>
#include <string>
#include <vector>

#include "lua/LuaEnv.h"
#include "model_runtime/SpineBindings.h"
#include "resources/ResourceBindings.h"
#include "tests/model_runtime/SpineFixture.h"

namespace {

const std::string kHero = "GameResources/spines/hero.prefab";

class SpineManagerTest : public SpineFixture {
protected:
    struct Loaded {
        int calls = 0;
        std::string path;
        SceneObject* obj = nullptr;
        uint32_t id = 0;
    };
    SpineManager::LoadFinish Into(Loaded& l) {
        return [&l](const std::string& path, SceneObject* o, uint32_t id) {
            ++l.calls;
            l.path = path;
            l.obj = o;
            l.id = id;
        };
    }
    // Loads the world variant and waits for it.
    uint32_t LoadHero(Loaded& l, const std::string& defaultAnim = "idle") {
        const uint32_t id = sm().CreateSkineSpineObj(kHero, Into(l), defaultAnim);
        EXPECT_TRUE(FramesUntil([&] { return l.calls > 0; }));
        return id;
    }
    static SpineAnimationEvent::Action Count(std::vector<std::string>& into, std::string what) {
        return [&into, what] { into.push_back(what); };
    }
};

TEST_F(SpineManagerTest, LoadsTheVariantOfItsKindAndAnswersWithTheCallersPath) {
    Loaded world, ui;
    const uint32_t wid = sm().CreateSkineSpineObj(kHero, Into(world), "idle");
    const uint32_t uid = sm().CreateUISpineObj(kHero, Into(ui), "");
    EXPECT_NE(wid, 0u);
    EXPECT_NE(uid, wid);
    ASSERT_TRUE(sm().HasSpineObj(wid));
    auto pending = sm().GetSpineObjByID(wid);
    EXPECT_EQ(pending->path, "GameResources/spines/hero_mesh.prefab");
    EXPECT_EQ(sm().GetSpineObjByID(uid)->path, "GameResources/spines/hero_ui.prefab");
    EXPECT_NE(pending->loadAssetID, 0u);
    EXPECT_EQ(pending->spineinfo, nullptr);

    ASSERT_TRUE(FramesUntil([&] { return world.calls && ui.calls; }));
    EXPECT_EQ(world.calls, 1);
    EXPECT_EQ(world.path, kHero);
    EXPECT_EQ(world.id, wid);
    ASSERT_NE(world.obj, nullptr);
    EXPECT_EQ(pending->loadAssetID, 0u);
    SpineInfo* w = pending->spineinfo.get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->spineType, eSTSkinRender);
    EXPECT_EQ(w->m_spinePath, kHero);
    EXPECT_EQ(w->startAnimation, "enter");
    EXPECT_EQ(w->strDefultAnimation, "idle");
    EXPECT_EQ(Playing(wid), "idle");  // the given default replaced the starting animation
    EXPECT_EQ(sm().GetSpineID(world.obj), wid);
    EXPECT_EQ(sm().GetSpineID(nullptr), 0u);

    // The interface variant: its skeleton graphic, the interface layer on every object, its
    // material set for straight alpha; no default given, so the starting animation plays on.
    SpineInfo* u = sm().GetSpineObjByID(uid)->spineinfo.get();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->spineType, eSTUI);
    ASSERT_NE(u->m_skeletonGraphic.get(), nullptr);
    EXPECT_EQ(u->m_layer, Layers::kUI);
    EXPECT_EQ(ui.obj->layer(), Layers::kUI);
    EXPECT_EQ(ui.obj->transform()->child(0)->sceneObject()->layer(), Layers::kUI);
    Material* mat = u->m_skeletonGraphic->material();
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->getInt("_StraightAlphaInput"), 1);
    EXPECT_TRUE(mat->isKeywordEnabled("_STRAIGHT_ALPHA_INPUT"));
    EXPECT_EQ(Playing(uid), "enter");
    EXPECT_EQ(u->strDefultAnimation, "idle");

    // Every ".prefab" is replaced; a path without one is loaded as it is (and, missing here, is
    // answered with no object: the entry stays, without a wrapper).
    Loaded twice, plain;
    const uint32_t t = sm().CreateSkineSpineObj("a.prefab/b.prefab", Into(twice), "");
    const uint32_t p = sm().CreateUISpineObj("GameResources/spines/none", Into(plain), "");
    EXPECT_EQ(sm().GetSpineObjByID(t)->path, "a_mesh.prefab/b_mesh.prefab");
    EXPECT_EQ(sm().GetSpineObjByID(p)->path, "GameResources/spines/none");
    ASSERT_TRUE(FramesUntil([&] { return twice.calls && plain.calls; }));
    EXPECT_EQ(plain.obj, nullptr);
    EXPECT_EQ(plain.path, "GameResources/spines/none");
    EXPECT_TRUE(sm().HasSpineObj(p));
    EXPECT_EQ(sm().GetSpineObjByID(p)->spineinfo, nullptr);
    sm().PlayAnimation(p, 0, "idle", true, nullptr, nullptr, nullptr, nullptr);  // no wrapper: nothing

    // Deleting destroys the object and frees the id.
    sm().DelectSpineObj(wid, true);
    EXPECT_FALSE(sm().HasSpineObj(wid));
    EXPECT_FALSE(sm().m_IDhelp.HasID(wid));
    Frame();
    EXPECT_EQ(SceneObject::find(world.obj ? "hero_mesh(Clone)" : ""), nullptr);
    sm().DelectSpineObj(wid, true);  // again: nothing
    sm().ClearSpineObj();
    EXPECT_TRUE(sm().m_dicSpineInfo.empty());
}

TEST_F(SpineManagerTest, DeletingAPendingLoadCancelsItsCallback) {
    Loaded l;
    const uint32_t id = sm().CreateSkineSpineObj(kHero, Into(l), "idle");
    sm().DelectSpineObj(id, false);
    EXPECT_FALSE(sm().HasSpineObj(id));
    EXPECT_FALSE(sm().m_IDhelp.HasID(id));
    Frames(30);
    EXPECT_EQ(l.calls, 0);
    EXPECT_EQ(SceneObject::find("hero_mesh(Clone)"), nullptr);
}

TEST_F(SpineManagerTest, AOnceAnimationReturnsToTheDefaultThenCompletesOnce) {
    Loaded l;
    const uint32_t id = LoadHero(l);
    std::vector<std::string> seen;
    sm().PlayAnimation(id, 0, "attack", false, Count(seen, "complete"), Count(seen, "event"),
                       Count(seen, "start"), Count(seen, "end"));
    SpineInfo* info = sm().GetSpineObjByID(id)->spineinfo.get();
    EXPECT_FALSE(info->lasetAnimationLoop);
    ASSERT_EQ(sm().m_dicTrack.size(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return std::find(seen.begin(), seen.end(), "complete") != seen.end(); }));
    // Start, the event at 0.25 s, then at the end, in one step: back to the default and the
    // completion callback, then the end of the replaced attack entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "event", "complete", "end"}));
    EXPECT_EQ(Playing(id), "idle");
    // The attack entry was disposed: its record went back to the free queue, emptied.
    EXPECT_TRUE(sm().m_dicTrack.empty());
    ASSERT_EQ(sm().m_eventsList.size(), 1u);
    auto rec = sm().GetEvents();
    EXPECT_TRUE(rec->OnComplete.empty() && rec->startaction.empty() && rec->endaction.empty());
    Frames(60);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(SpineManagerTest, ALoopingAnimationCallsItsCompletionOnceAndKeepsLooping) {
    Loaded l;
    const uint32_t id = LoadHero(l);
    int completions = 0;
    std::vector<std::string> seen;
    sm().PlayAnimation(
        id, 0, "attack", true, [&] { ++completions; }, nullptr, Count(seen, "start"), nullptr);
    Frames(80);  // more than three loops of 0.5 s
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Playing(id), "attack");
    EXPECT_EQ(seen, std::vector<std::string>{"start"});
    // The wrapper's finish step sits in the record once, however many plays added it.
    auto data = sm().GetSpineObjByID(id);
    auto entry = data->spineinfo->m_animationState()->getCurrent(0);
    std::shared_ptr<SpineAnimationEvent> rec;
    EXPECT_TRUE(sm().TryGetSpineAnimationEvent(entry, rec));
    EXPECT_EQ(rec->OnComplete.size(), 1u);
    // Another play on another track leaves track 0 alone and becomes the track defaults go to.
    sm().PlayAnimation(id, 1, "enter", false, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(data->spineinfo->curtrackIndex, 1);
    Frames(20);
    EXPECT_EQ(Playing(id, 1), "idle");
    EXPECT_EQ(Playing(id, 0), "attack");
}

TEST_F(SpineManagerTest, AMissingDefaultFallsBackToTheStartingAnimation) {
    Loaded l;
    const uint32_t id = LoadHero(l, "nosuch");
    SpineInfo* info = sm().GetSpineObjByID(id)->spineinfo.get();
    // "enter" was playing, which is the starting animation: the fallback finds nothing to change.
    EXPECT_EQ(info->strDefultAnimation, "enter");
    EXPECT_EQ(Playing(id), "enter");
    sm().PlayAnimation(id, 0, "attack", true, nullptr, nullptr, nullptr, nullptr);
    sm().SetDefaultAnimation(id, "also-missing");
    EXPECT_EQ(info->strDefultAnimation, "enter");
    EXPECT_EQ(Playing(id), "enter");
    sm().SetDefaultAnimation(id, "lobbyidle");
    EXPECT_EQ(Playing(id), "lobbyidle");
    sm().SetDefaultAnimation(id, "");  // an empty default plays nothing
    EXPECT_EQ(Playing(id), "lobbyidle");
}

TEST_F(SpineManagerTest, BadNamesAndUnknownIdsChangeNothing) {
    Loaded l;
    const uint32_t id = LoadHero(l);
    int calls = 0;
    sm().PlayAnimation(
        id, 0, "nosuch", false, [&] { ++calls; }, nullptr, nullptr, nullptr);
    sm().PlayAnimation(
        id, 99, "attack", false, [&] { ++calls; }, nullptr, nullptr, nullptr);
    EXPECT_TRUE(capture->contains(LogType::Error, "nosuch"));
    EXPECT_EQ(Playing(id), "idle");
    EXPECT_TRUE(sm().m_dicTrack.empty());
    for (uint32_t bad : {0u, 12345u}) {
        sm().PlayAnimation(
            bad, 0, "attack", false, [&] { ++calls; }, nullptr, nullptr, nullptr);
        sm().SetDefaultAnimation(bad, "idle");
        sm().StopAnimation(bad);
        sm().DelectSpineObj(bad, true);
        EXPECT_FALSE(sm().HasSpineObj(bad));
        EXPECT_EQ(sm().GetSpineObjByID(bad), nullptr);
    }
    Frames(40);
    EXPECT_EQ(calls, 0);
    // An object without a skeleton wraps into a wrapper without a state: plays do nothing.
    SceneObject* bare = SceneObject::create("bare");
    const uint32_t w = sm().GetSpineInfo(bare, eSTSkinRender);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(sm().GetSpineObjByID(w)->spineinfo->m_animationState(), nullptr);
    sm().PlayAnimation(
        w, 0, "idle", true, [&] { ++calls; }, nullptr, nullptr, nullptr);
    sm().SetDefaultAnimation(w, "idle");
    Frames(3);
    EXPECT_EQ(calls, 0);
    // The object's own copy of the skeleton template wrapped: it plays like a loaded one.
    SceneObject* copy = SceneObject::copy(l.obj);
    const uint32_t c = sm().GetSpineInfo(copy, eSTSkinRender);
    EXPECT_EQ(sm().GetSpineObjByID(c)->path, "");
    EXPECT_EQ(sm().GetSpineID(copy), c);
    sm().PlayAnimation(
        c, 0, "attack", false, [&] { ++calls; }, nullptr, nullptr, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return calls == 1; }));
    EXPECT_EQ(Playing(c), "idle");  // the wrapper's own default
    // Deleting a wrapped object destroys it but releases no asset.
    WeakRef<SceneObject> copyRef(copy);
    sm().DelectSpineObj(c, true);
    Frame();
    EXPECT_EQ(copyRef.get(), nullptr);
    EXPECT_NE(sm().GetSpineObjByID(id)->spineinfo->gameObject.get(), nullptr);
}

TEST_F(SpineManagerTest, AWrapperDeletedDuringItsPlayIsNeverCalledBack) {
    Loaded l;
    const uint32_t id = LoadHero(l);
    int calls = 0;
    sm().PlayAnimation(
        id, 0, "attack", false, [&] { ++calls; }, nullptr, nullptr, nullptr);
    Frames(5);
    // Deleted in the middle of the play: the object goes at the end of the frame, the entry is
    // ended and disposed with it, and nothing completes.
    sm().DelectSpineObj(id, true);
    Frames(40);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(sm().m_dicTrack.empty());
    // The manager is the lobby's service.
    EXPECT_EQ(LobbySpineService::Current(), &sm());
    sm().Destroy();
    EXPECT_EQ(LobbySpineService::Current(), nullptr);
}

}  // namespace

namespace {

TEST_F(SpineManagerTest, ScriptsLoadPlayAndReplaceOperations) {
    LuaEnv env;
    ResourceBindings::Bind(env);  // scene objects
    SpineBindings::Bind(env);
    env.DoString(R"(
        local m = SpineManager.Instance()
        seen = {}
        id = m:CreateSkineSpineObj('GameResources/spines/hero.prefab', function(path, obj, i)
            seen[#seen + 1] = 'loaded ' .. path .. ' ' .. tostring(i == id)
            m:PlayAnimation(i, 0, 'attack', false, function() seen[#seen + 1] = 'complete' end,
                            function() seen[#seen + 1] = 'event' end, nil, nil)
        end, 'idle')
        brk = AnimateBreak.New()
        brk:Enable(10, 'run'))",
                 "spines.lua");
    const uint32_t id = env.DoStringResult<uint32_t>("return id");
    ASSERT_TRUE(FramesUntil([&] { return env.DoStringResult<int>("return #seen") == 3; }));
    EXPECT_EQ(env.DoStringResult<std::string>("return table.concat(seen, ', ')"),
              "loaded GameResources/spines/hero.prefab true, event, complete");
    EXPECT_EQ(Playing(id), "idle");
    EXPECT_EQ(env.DoStringResult<std::string>(
                  "local d = SpineManager.Instance():GetSpineObjByID(id) "
                  "return d.path .. ' ' .. d.spineinfo.strDefultAnimation .. ' ' .. brk:GetAnimate()"),
              "GameResources/spines/hero_mesh.prefab idle run");

    // Every operation has a replacement slot; the script's replacement runs instead.
    env.DoString(R"(
        local patch = require('patch')
        patch.replace('SpineManager', 'HasSpineObj', function(self, i) return i == 777 end)
        patch.replace('SpineManager', 'DelectSpineObj', function(self, i, unload) seen[#seen + 1] = 'kept ' .. i end))");
    EXPECT_TRUE(sm().HasSpineObj(777));
    EXPECT_FALSE(sm().HasSpineObj(id));
    sm().DelectSpineObj(id, true);
    EXPECT_EQ(env.DoStringResult<std::string>("return seen[#seen]"), "kept " + std::to_string(id));
    env.DoString(
        "require('patch').restore('SpineManager', 'HasSpineObj') "
        "require('patch').restore('SpineManager', 'DelectSpineObj')");
    EXPECT_TRUE(sm().HasSpineObj(id));
}

}  // namespace
