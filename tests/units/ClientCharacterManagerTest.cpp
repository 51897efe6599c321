/*
 * Checks how the unit registry finds its layer numbers and how Lua scripts call it and replace its
 * methods. A replacement installed through the patch module also answers C++ callers, until it is
 * restored or its LuaEnv is destroyed. The registry, the layer table and the engine are shared by
 * the whole process, so the tests reset what they touch, and the steps of the first test cannot be
 * reordered.
 */
#include <gtest/gtest.h>

#include "core/ClassObjPool.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "lua/LuaEnv.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientMonster.h"

// The layer numbers are cached for the whole run, so one test walks the whole story in order.
TEST(ClientCharacterManagerLayers, LookedUpUntilFoundThenCached) {
    Layers::reset();
    // Renaming the slot takes the name IgnoreRender out of the table, which is what makes the
    // first lookup fail.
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

// The scripts reach the registry and the kinds through their bindings, and can replace their
// operations.
TEST(ClientCharacterManagerScripts, BoundAndReplaceable) {
    Engine::reset();
    {
        LuaEnv env;
        ClientCharacterBindings::Bind(env);
        ClientCharacterManagerBindings::Bind(env);
        ClientCharacterManager* m = ClientCharacterManager::Instance();
        // The type 0x10 plus the tower state 1 gives 0x11, so the sum proves both the method call
        // and the field write.
        EXPECT_EQ(env.DoStringResult<int>(R"(
            local m = ClientCharacterManager.Instance()
            local u = m:GetOrCreateClientCharacter(5, 0x10)
            m.towerState = 1
            return u:GetCharType() + m.towerState)"),
                  0x11);
        env.DoString("ClientCharacterManager.ignoreBullet = {3800, 3802}");
        EXPECT_EQ(ClientCharacterManager::ignoreBullet, (std::set<uint32_t>{3800, 3802}));
        EXPECT_EQ(env.DoStringResult<int>("return #ClientCharacterManager.ignoreBullet"), 2);
        // The set is static and would otherwise keep both ids for later tests.
        ClientCharacterManager::ignoreBullet.clear();
        // The pointer is fetched before the replacement goes in, because the replaced lookup
        // answers nil for id 5. It is compared again after the restore to show that the registry
        // itself was not changed.
        ClientCharacter* u = m->GetClientCharacter(5);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(m->towerState, 1u);

        env.DoString(R"(
            local patch = require('patch')
            patch.replace('ClientCharacterManager', 'GetClientCharacter', function(self, id)
              if id == 6 then return self:GetMainRole() end
              return nil
            end)
            patch.replace('ClientMonster', 'GetEffectScale', function(unit) return 7 end))");
        EXPECT_EQ(m->GetClientCharacter(5), nullptr);
        ClientRole* role = m->GetMainRole();
        EXPECT_EQ(m->GetClientCharacter(6), role);
        EXPECT_FLOAT_EQ(static_cast<ClientMonster*>(u)->GetEffectScale(), 7.0f);
        env.DoString("require('patch').restore('ClientCharacterManager', 'GetClientCharacter')");
        EXPECT_EQ(m->GetClientCharacter(5), u);
        m->ClearMainRole();
        m->Destory();
    }
    ClassObjPoolBase::Dispose();
    Engine::reset();
}
