// The developer launcher: the key A released in a frame runs "GameMain.VTQStart()" once.
#include <gtest/gtest.h>

#include "core/GameLaunch.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "resources/AtlasManager.h"
#include "tests/core/LuaHostFixture.h"

namespace {

class DeveloperLaunchTest : public LuaHostFixture {};

TEST_F(DeveloperLaunchTest, ReleasingAStartsTheScriptsOncePerRelease) {
    Script(
        "GameMain.bytes",
        "GameMain = { starts = 0 } function GameMain.VTQStart() GameMain.starts = GameMain.starts + 1 end");
    SceneObject::create("Launch")->add<VTQGameLaunch>();
    FrameLoop::step(0.02f);
    ASSERT_TRUE(LuaManager::HasInstance());
    EXPECT_TRUE(Saroq::AtlasManager::isCreate());
    EXPECT_EQ(Eval<int>("GameMain.starts"), 0);

    Input::setKey(KeyCode::A, true);  // held: nothing yet
    FrameLoop::step(0.02f);
    FrameLoop::step(0.02f);
    EXPECT_EQ(Eval<int>("GameMain.starts"), 0);
    Input::setKey(KeyCode::A, false);
    FrameLoop::step(0.02f);
    EXPECT_EQ(Eval<int>("GameMain.starts"), 1);
    FrameLoop::step(0.02f);  // the release belongs to one frame only
    EXPECT_EQ(Eval<int>("GameMain.starts"), 1);
    // Another key does nothing; a press and release between two frames is one release.
    Input::setKey(KeyCode::D, true);
    Input::setKey(KeyCode::D, false);
    Input::setKey(KeyCode::A, true);
    Input::setKey(KeyCode::A, false);
    FrameLoop::step(0.02f);
    EXPECT_EQ(Eval<int>("GameMain.starts"), 2);
}

TEST_F(DeveloperLaunchTest, ReleaseBeforeTheScriptDefinesVTQStartIsACaughtError) {
    Script("GameMain.bytes", "GameMain = { frames = 0 }");
    SceneObject::create("Launch")->add<VTQGameLaunch>();
    FrameLoop::step(0.02f);
    Input::setKey(KeyCode::A, true);
    FrameLoop::step(0.02f);
    Input::setKey(KeyCode::A, false);
    FrameLoop::step(0.02f);
    EXPECT_EQ(Errors("VTQStart"), 1u);
    FrameLoop::step(0.02f);
    EXPECT_EQ(Errors("VTQStart"), 1u);
    EXPECT_EQ(Eval<int>("GameMain.frames"), 0);
}

}  // namespace
