#pragma once
// A fresh engine, a real Lua environment whose callback globals record every call, and units
// taken from their real pool; whatever a test leaves in use goes back at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "core/ClassObjPool.h"
#include "core/TimeEventControl.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "lua/LuaEnv.h"
#include "tests/units/RecordedCalls.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManager.h"

class ClientCharacterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        ClassObjPoolBase::Dispose();
        if (TimeManager::HasInstance()) TimeManager::Instance()->Destroy();
        if (TimeEventControl::HasInstance()) TimeEventControl::Instance()->Destory();
        ClientCharacterBindings::Bind(env);
        env.DoString(R"(
            calls = {}
            local function rec(name)
              return function(...) calls[#calls + 1] = {name = name, args = table.pack(...)} end
            end
            EventManager_PlayerValueChange = rec('value')
            EventManager_CreatePlayer = rec('create')
            EventManager_PlayerEnterMySight = rec('enter')
            EventManager_PlayerDead = rec('dead')
            EventManager_PlayerRelive = rec('relive')
        )",
                     "units.lua");
        CSharpCallLuaUtil::Init(env);
        Clock(1000);
    }
    void TearDown() override {
        CSharpCallLuaUtil::ClearFuncation();
        for (ClientCharacter* u : taken)
            if (u->usingSeq != 0) u->Release();
        taken.clear();
        // Units the registry made (and the main role) go back with it.
        ClientCharacterManager::Instance()->ClearMainRole();
        ClassObjPoolBase::Dispose();
        if (TimeEventControl::HasInstance()) TimeEventControl::Instance()->Destory();
        Engine::reset();
    }

    ClientCharacter* Take() {
        ClientCharacter* u = ClientCharacter::Get();
        taken.push_back(u);
        return u;
    }
    void Clock(uint32_t ms) {
        TimeManager::Instance()->m_uAccTime = ms;
        TimeManager::Instance()->m_fAccTime = ms;
    }
    // Forgets the marks a unit made so far (its take, its filling).
    static void Drop(ClientCharacter* u) {
        u->changePlayerType.clear();
        u->changeAttributeType.clear();
    }
    static int Shown() { return ClientCharacterManager::GetRenderLayer(); }
    static int Hidden() { return ClientCharacterManager::GetIgnoreRenderLayer(); }
    void Delta(float seconds) { TimeManager::Instance()->m_fDeltaSecondTime = seconds; }

    // The recorded script calls since the last read, as "name(arg,arg,...)" separated by spaces.
    std::string Calls() { return TakeRecordedCalls(env); }

    LuaEnv env;
    std::vector<ClientCharacter*> taken;
};
