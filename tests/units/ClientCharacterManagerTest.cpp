#include <gtest/gtest.h>

#include "engine/Layers.h"
#include "lua/LuaEnv.h"
#include "units/ClientCharacterManager.h"

// The layer numbers are cached for the whole run, so one test walks the whole story in order.
TEST(ClientCharacterManagerLayers, LookedUpUntilFoundThenCached) {
    Layers::reset();
    ASSERT_TRUE(Layers::setLayerName(Layers::kIgnoreRender, "Hidden"));
    // Missing: -1, and asked again at the next call.
    EXPECT_EQ(ClientCharacterManager::GetIgnoreRenderLayer(), -1);
    ASSERT_TRUE(Layers::setLayerName(12, "IgnoreRender"));
    EXPECT_EQ(ClientCharacterManager::GetIgnoreRenderLayer(), 12);
    // Found once: later renames do not move it.
    Layers::reset();
    EXPECT_EQ(ClientCharacterManager::GetIgnoreRenderLayer(), 12);
    EXPECT_EQ(ClientCharacterManager::GetRenderLayer(), Layers::kPlayer);
}

TEST(ClientCharacterManagerLayers, ReplacementAnswersWhileInstalled) {
    {
        LuaEnv env;
        env.DoString(
            "require('patch').replace('ClientCharacterManager', 'GetIgnoreRenderLayer', "
            "function() return 3 end)");
        EXPECT_EQ(ClientCharacterManager::GetIgnoreRenderLayer(), 3);
    }
    // The environment is gone, and its replacement with it.
    EXPECT_NE(ClientCharacterManager::GetIgnoreRenderLayer(), 3);
}
