// The lobby viewport with the real skeleton manager as its service: the lobby model loads from
// real bundles as the world ("_mesh") variant, lands under the model root playing the lobby's
// default animation, a replaced load is cancelled before it builds anything, and the viewport
// going deletes its model.
#include <string>

#include "core/CSharpCallLuaUtil.h"
#include "lua/LuaEnv.h"
#include "tests/model_runtime/SpineFixture.h"
#include "ui/LobbySpineService.h"
#include "ui/LobbyViewport.h"
#include "ui/UiTextBindings.h"
#include "units/ClientCharacterManager.h"

namespace {

class LobbySpineManagerTest : public SpineFixture {
protected:
    void ExtraSources() override {
        for (const char* name : {"hero1_2", "hero3_1"})
            Src(std::string("GameResources/spines/") + name + "_mesh.prefab",
                R"({"children":[{"name":"skel","components":[
                    {"type":"WorldSkeleton","skeletonData":{"asset":"GameResources/spines/hero.json"},
                     "animationName":"enter"}]}]})");
    }
    void SetUp() override {
        SpineFixture::SetUp();
        UiTextBindings::Bind(env);
        env.DoString(R"(
            function UIManager_SetLobbyView(v) end
            function DC_GetHeroData_LobbySpineInfo(hero, skin) return "hero" .. hero .. "_" .. skin, {1, 2, 3} end)",
                     "lobby.lua");
        CSharpCallLuaUtil::Init(env);
        SpineManager::Instance();
        root = SceneObject::create("ModelRoot");
        SceneObject* cam = SceneObject::create("ViewCamera");
        view = cam->add<LobbyViewport>();
        view->modelRoot = root;
        view->viewCamera = cam->transform();
        Frame();
    }
    void TearDown() override {
        CSharpCallLuaUtil::ClearFuncation();
        SpineFixture::TearDown();
    }
    LuaEnv env;
    SceneObject* root = nullptr;
    LobbyViewport* view = nullptr;
};

TEST_F(LobbySpineManagerTest, TheLobbyModelLoadsThroughTheManagerAndReplacedLoadsAreCancelled) {
    ASSERT_EQ(LobbySpineService::Current(), &sm());
    view->SetLobbyModel(1, 2);
    const uint32_t first = view->nSpineID();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(sm().GetSpineObjByID(first)->path, "GameResources/spines/hero1_2_mesh.prefab");
    ASSERT_TRUE(FramesUntil([&] { return view->spineObj() != nullptr; }));
    SceneObject* model = view->spineObj();
    EXPECT_EQ(sm().GetSpineID(model), first);
    EXPECT_EQ(model->transform()->parent(), root->transform());
    EXPECT_EQ(model->layer(), ClientCharacterManager::GetRenderLayer());
    EXPECT_EQ(model->transform()->localScale(), (Vector3{3, 3, 3}));
    EXPECT_EQ(Playing(first), "lobbyidle");

    // A new model while the old one shows, then another while that one still loads: the shown
    // one is deleted, the loading one cancelled and never built.
    WeakRef<SceneObject> old(model);
    view->SetLobbyModel(3, 1);
    view->SetLobbyModel(1, 2);
    ASSERT_TRUE(FramesUntil([&] { return view->spineObj() != nullptr; }));
    Frame();
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(SceneObject::find("hero3_1_mesh(Clone)"), nullptr);
    EXPECT_EQ(sm().m_dicSpineInfo.size(), 1u);
    EXPECT_EQ(Playing(view->nSpineID()), "lobbyidle");

    // The viewport going takes its model with it.
    WeakRef<SceneObject> shown(view->spineObj());
    Object::destroyImmediate(view->sceneObject());
    Frame();
    EXPECT_TRUE(sm().m_dicSpineInfo.empty());
    EXPECT_EQ(shown.get(), nullptr);
}

}  // namespace
