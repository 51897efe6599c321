/*
 * Gives each registry test a clean world and a script side that can be watched. SetUp clears what
 * an earlier test may have left, loads Lua globals that log every call, then connects the C++
 * callbacks to that environment and fetches the registry into `m`. Tests build units through `m`,
 * choose query results with Answer, and read what reached the script with Calls or CallsOf. Both
 * readers drain the same log, so whatever one has read is gone for the other.
 */
#pragma once
// A fresh engine and registry, real game-data tables, and a real Lua environment whose callback
// globals record every notification and answer the registry's queries from script variables.
#include <gtest/gtest.h>

#include <string>

#include "core/CSharpCallLuaUtil.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/TimeEventControl.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "lua/LuaEnv.h"
#include "tests/units/RecordedCalls.h"
#include "net/CSnapShotRecords.h"
#include "net/CharacterManager.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        Reset();
        env.DoString(R"(
            calls = {}
            answers = {}
            local function rec(name)
              return function(...) calls[#calls + 1] = {name = name, args = table.pack(...)} end
            end
            local function ask(name)
              return function(...)
                calls[#calls + 1] = {name = name, args = table.pack(...)}
                return answers[name]
              end
            end
            EventManager_DeletePlayer = rec('delete')
            EventManager_PlayerEnterMySight = rec('enter')
            EventManager_PlayerExitMySight = rec('exit')
            EventManager_PlayerDead = rec('dead')
            HeroSkinManager_ChangeBulletModle = rec('bulletmodel')
            EventManager_GetPlayerProfession = ask('profession')
            EventManager_GetPlayerAppearance = ask('appearance')
            LocalSetting_GetHeroOutline = ask('outline')
            LocalSetting_GetIsOpenShadow = ask('shadow')
        )",
                     "registry.lua");
        CSharpCallLuaUtil::Init(env);
        m = ClientCharacterManager::Instance();
    }
    // The callbacks are unbound before Reset, so units destroyed during the cleanup no longer
    // notify the script. The engine goes last, after the units that own scene objects.
    void TearDown() override {
        CSharpCallLuaUtil::ClearFuncation();
        Reset();
        Engine::reset();
    }
    // Every unit back to its pool, the pools and the registry gone.
    static void Reset() {
        // The checks keep Instance() from building a singleton only to destroy it. The main role
        // is cleared while its registry still exists, and the pools are disposed only once units
        // have gone back.
        if (ClientCharacterManager::HasInstance()) {
            ClientCharacterManager::Instance()->ClearMainRole();
            ClientCharacterManager::Instance()->Destory();
        }
        ClassObjPoolBase::Dispose();
        if (TimeEventControl::HasInstance()) TimeEventControl::Instance()->Destory();
        if (TimeManager::HasInstance()) TimeManager::Instance()->Destroy();
        // Static, so it outlives the registry instance and would carry ignored ids into the next
        // test.
        ClientCharacterManager::ignoreBullet.clear();
        // The hero skill table is built once from the tables loaded then; a later test loads its own.
        if (CharacterManager::HasInstance()) CharacterManager::Instance()->Destroy();
    }

    // The recorded script calls since the last read, as "name(arg,arg,...)" separated by spaces.
    std::string Calls() { return TakeRecordedCalls(env); }
    // Calls of one name only, in order.
    std::string CallsOf(const std::string& name) {
        // This drains the whole log, so calls with other names are lost too; ask for a second name
        // only after new actions.
        std::string all = Calls(), out;
        size_t at = 0;
        while ((at = all.find(name + "(", at)) != std::string::npos) {
            // A hit counts only at the start of a call's name: searching "model" in
            // "bulletmodel(3)" finds a match after a 't', which is skipped.
            if (at == 0 || all[at - 1] == ' ') {
                size_t end = all.find(')', at);
                if (!out.empty()) out += ' ';
                out += all.substr(at, end - at + 1);
                at = end;
            } else {
                ++at;
            }
        }
        return out;
    }
    // The value is pasted in as Lua source, so text needs its own quotes. A query without an
    // answer returns nil.
    void Answer(const std::string& name, const std::string& luaValue) {
        env.DoString("answers['" + name + "'] = " + luaValue);
    }

    static Saroq::DataConfigManager& Tables() { return *Saroq::DataConfigManager::Instance(); }

    // Positions travel as hundredths in 16 bits: x = 1 becomes 100, and coordinates must stay
    // within 0 to 655.35.
    static CSnapShotBaseData Base(uint16_t type, float x = 1, float z = 2) {
        CSnapShotBaseData b;
        b.m_uType = type;
        b.m_strName = "unit";
        b.m_uPosX = static_cast<uint16_t>(x * 100);
        b.m_uPosY = static_cast<uint16_t>(z * 100);
        b.m_uMoveSpeed = 30;
        return b;
    }
    static CSnapShotMonsterData Monster(uint32_t monsterId, uint32_t hp = 100) {
        CSnapShotMonsterData d;
        d.m_unMonsterID = monsterId;
        d.m_unHP = hp;
        d.m_unHPMax = 100;
        d.m_uSide = 2;
        d.m_uViewSight = 8;
        return d;
    }

    ClientCharacter* Make(uint32_t id, uint16_t type) { return m->GetOrCreateClientCharacter(id, type); }
    // Looks at the registry's list, not at the unit's own flag. A unit that was deleted but stays
    // registered is still found here until the next OnUpdate shortens the list.
    bool InView(ClientCharacter* u) const {
        for (const UnitRef& r : m->GetInMyViewCharacters())
            if (r.get() == u) return true;
        return false;
    }
    bool OutOfView(ClientCharacter* u) const {
        for (const UnitRef& r : m->GetOutMyViewCharacters())
            if (r.get() == u) return true;
        return false;
    }

    LuaEnv env;
    ClientCharacterManager* m = nullptr;
    CSnapShotBufferData noBuffers;
    CSnapShotEquipData noEquip;
    CSnapShotPlayerSkillData noSkill;
};
