// The fog of war over a map loaded from real bundles: the walk image's arrival tells the kit, the
// fog's render template is copied from its bundle and placed over the map, its drawing follows the
// render switch frame by frame, the explored colour follows the scripts' alpha, and leaving the
// map destroys it.
#include <gtest/gtest.h>

#include "battle/FOWLogic.h"
#include "battle/GameSceneManager.h"
#include "battle/MapFOWRender.h"
#include "core/CSharpCallLuaUtil.h"
#include "engine/Transform.h"
#include "kits/fow/FogOfWarRender.h"
#include "kits/fow/FogOfWarSystem.h"
#include "lua/LuaEnv.h"
#include "tests/battle/GameSceneManagerTestKit.h"
#include "tests/resources/BundleTestKit.h"
#include "units/ClientCharacterManager.h"

namespace {

using Battle::FOWLogic;

class FogOfWarMapTest : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // The manager is a singleton; dropping an old one makes the map start with no mask, which
        // the first test waits for.
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"data","files":["GameResources/data/"]},
            {"name":"prefabs/other","files":["GameResources/prefabs/other/"]},
            {"name":"texture/walkmask","files":["GameResources/texture/walkmask/"]}]})");
        Src("GameResources/data/atlasfilelist.txt", "[]");
        Src(folder + "arena_walkmask.tga", MapMasks::Tga(512, 512, MapMasks::None));
        Src(folder + "arena_edge.tga", MapMasks::Tga(512, 512, MapMasks::None));
        // Without the template the bundle still exists and holds a prefab of another name, so only
        // the lookup of the fog's template fails.
        Src(std::string("GameResources/prefabs/other/") + (withTemplate ? "FOWRender" : "Other") + ".prefab",
            R"({"layer":0})");
        // Packing turns the sources written above into bundles, so they must all be in place
        // before it, and the start-up comes after it.
        Pack();
        StartUp();
        // Whatever id is asked for, the map is named arena, which leads the loader to the two
        // arena images above.
        env.DoString("function DC_GetWorldMapData_Info(id) return 'arena', 0, -1, 0 end");
        CSharpCallLuaUtil::Init(env);
    }
    // The fog goes before the units and the map it works with. The Lua functions are released here
    // while env, a member, is still alive.
    void TearDown() override {
        FOWLogic::Instance()->Destroy();
        if (ClientCharacterManager::HasInstance()) {
            ClientCharacterManager::Instance()->ClearMainRole();
            ClientCharacterManager::Instance()->Destory();
        }
        CSharpCallLuaUtil::ClearFuncation();
        map->Destory();
        BundleFixture::TearDown();
    }
    // One loop frame with the map's per-frame update.
    void MapFrame() {
        Frame();
        map->OnUpdate(0.021f);
    }
    // Null until a render has arrived, so tests can poll it while frames run.
    FogOfWarRender* Render() {
        FOWLogic* fog = FOWLogic::Instance();
        return fog->m_renders.empty() ? nullptr : fog->m_renders.front().get();
    }

    LuaEnv env;
    GameSceneManager* map = nullptr;
    const std::string folder = "GameResources/texture/walkmask/";
    bool withTemplate = true;
};

TEST_F(FogOfWarMapTest, TheMapRenderArrivesFollowsTheSwitchesAndGoesWithTheMap) {
    // The count belongs to a singleton and carries over between tests, so only its growth is
    // checked.
    const int notices = FogOfWarSystem::Instance()->StaticDataNotices();
    map->LoadBattleScene(1);
    ASSERT_TRUE(FramesUntil([&] { return map->m_pMask.has_value(); }));
    EXPECT_EQ(FogOfWarSystem::Instance()->StaticDataNotices(), notices + 1);

    FOWLogic* fog = FOWLogic::Instance();
    fog->Reset();
    ASSERT_TRUE(FramesUntil([&] { return Render() != nullptr; }));
    FogOfWarRender* r = Render();
    SceneObject* obj = r->sceneObject();
    EXPECT_EQ(fog->m_mapFOWRender->Object(), obj);
    EXPECT_EQ(obj->transform()->parent(), SceneObject::find(FOWLogic::kRenderRootName)->transform());
    EXPECT_EQ(obj->transform()->position(), Vector3(256, 0, 256));
    // The scale is 512 / 128 * 2.56 = 10.24 on local x and y, with z left at 1; the position above
    // is the middle of the 512 by 512 map.
    const float s = 512 / 128.0f * 2.56f;
    EXPECT_NEAR(obj->transform()->localScale().x, s, 1e-4);
    EXPECT_NEAR(obj->transform()->localScale().y, s, 1e-4);
    EXPECT_FLOAT_EQ(obj->transform()->localScale().z, 1);

    // Drawing follows the render switch from the next frame's update.
    MapFrame();
    // The reset leaves the render switch off, so the first update turns the drawing off.
    EXPECT_FALSE(r->isActivated());
    fog->ShowFowRender(true);
    EXPECT_TRUE(fog->GetShowFowRender());
    MapFrame();
    EXPECT_TRUE(r->isActivated());
    fog->ShowFowRender(false);
    MapFrame();
    EXPECT_FALSE(r->isActivated());

    // The 0 to 255 value becomes a fraction, about 0.502, and reaches the render without waiting
    // for a frame.
    fog->SetFowRenderAlpha(128);
    EXPECT_FLOAT_EQ(r->exploredColor.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(r->exploredColor.r, 0);

    // Both obj and r dangle once the map is left; the weak reference can still be asked whether
    // the object is gone.
    WeakRef<SceneObject> ref(obj);
    map->ExitMap();
    Frame();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(fog->m_renders.empty());
    EXPECT_FALSE(fog->IsStart);
}

class FogOfWarNoTemplateTest : public FogOfWarMapTest {
protected:
    void SetUp() override {
        // The base set-up picks the prefab's name from this flag, so it must be set before that
        // call.
        withTemplate = false;
        FogOfWarMapTest::SetUp();
    }
};

TEST_F(FogOfWarNoTemplateTest, AMissingTemplateLeavesNoRenderAndStillCallsBack) {
    FOWLogic* fog = FOWLogic::Instance();
    fog->Reset();
    int calls = 0;
    // A non-null marker that is never dereferenced: finding null later proves that the callback
    // passed null.
    SceneObject* got = reinterpret_cast<SceneObject*>(1);
    fog->CreateRender(SceneObject::find(FOWLogic::kRenderRootName)->transform(), [&](SceneObject* o) {
        ++calls;
        got = o;
    });
    fog->CreateRender(nullptr, [&](SceneObject*) { ++calls; });  // no parent: nothing at all
    ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
    // The wait ends at the first call. These extra frames would expose a late second one, from a
    // repeat or from the request without a parent.
    Frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(fog->m_renders.empty());
    EXPECT_EQ(fog->m_mapFOWRender->Object(), nullptr);
    fog->SetFowRenderAlpha(10);  // no render: nothing to tint
    MapFrame();
    // The missing picture does not stop the fog itself.
    EXPECT_TRUE(fog->IsStart);
}

}  // namespace
