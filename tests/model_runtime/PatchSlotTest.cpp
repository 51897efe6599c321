// Replacement slots of the model component: a filled slot runs instead of the built-in operation
// with the component first; clearing the environment restores the operation.
#include "lua/LuaEnv.h"
#include "model_runtime/CVornManagerBindings.h"
#include "tests/model_runtime/ModelFixture.h"

TEST_F(ModelRuntimeTest, ReplacedOperationsRunInsteadOfTheBuiltInOnes) {
    Import(Hero());
    CVornManager* m = Spawn();
    Frame();
    ASSERT_EQ(m->GetCurAnim(), "Idle");
    {
        LuaEnv env;
        CVornManagerBindings::Bind(env);
        env.DoString(R"(
            local patch = require('patch')
            requests = {}
            patch.replace('CVornManager', 'GetCurAnim', function(self) return 'patched:' .. self:GetDefaultAnim() end)
            patch.replace('CVornManager', 'SetAnimImmediate', function(self, name, animtype, loop)
                requests[#requests + 1] = name .. animtype .. loop
            end)
            patch.replace('CVornManager', 'GetBindPart', function(self, i) return nil end))");
        EXPECT_EQ(m->GetCurAnim(), "patched:Idle");
        m->SetAnimImmediate("attack", 2, 1, 0, 1, nullptr);
        EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 0);  // the built-in body did not run
        EXPECT_EQ(env.DoStringResult<std::string>("return requests[1]"), "attack21");
        EXPECT_EQ(m->GetBindPart(eEffectBindPart_Body), nullptr);
    }
    EXPECT_EQ(m->GetCurAnim(), "Idle");
    EXPECT_NE(m->GetBindPart(eEffectBindPart_Body), nullptr);
}
