#pragma once
// A unit with its path follower and a hand-driven clock: each Frame advances the scaled update
// delta, the real frame time, the game clock and the unit's frame stamp together.
#include <gtest/gtest.h>

#include "battle/VGamePlayerMoveCtrl.h"
#include "core/GlobalUpdateManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

class MoveTest : public ::testing::Test {
protected:
    // An epoch-millisecond frame stamp, like the client's.
    static constexpr int64_t kEpoch = 1'800'000'000'000;

    ClientCharacter unit;
    // The follower the unit made for itself.
    Saroq::VGamePlayerMoveCtrl& ctrl = *unit.GetMoveCtrl();

    void SetUp() override {
        Engine::reset();
        Saroq::GlobalUpdateManager::Instance();  // its creation stamps the frame clock: before ours
        TimeManager* tm = TimeManager::Instance();
        tm->m_fAccTime = 1000;
        tm->m_fDeltaTime = 0;
        tm->m_fDeltaSecondTime = 0;
        tm->offsetTime = 0;
        Tool::m_startTimeMills = kEpoch;
        unit.m_nowUpdateFrameTime = kEpoch;
        unit.m_fLastUpdateTime = 0;
        unit.SetID(77);  // not the main role (none is registered)
        unit.EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
        ctrl.InitMoveCtrl();
    }
    void TearDown() override {
        // The registry makes a main role the first time a unit asks whether it is one.
        ClientCharacterManager::Instance()->ClearMainRole();
        Engine::reset();
    }

    // Sets this frame's times; the scaled delta may differ from the real one (time scale).
    void Clock(float scaledSeconds, double realMs) {
        Saroq::GlobalUpdateManager::Instance()->deltatime = scaledSeconds;
        TimeManager* tm = TimeManager::Instance();
        tm->m_fDeltaTime = realMs;
        tm->m_fDeltaSecondTime = static_cast<float>(realMs / 1000.0);
        tm->m_fAccTime += realMs;
        Tool::m_startTimeMills += static_cast<int64_t>(realMs);
        unit.m_nowUpdateFrameTime = Tool::m_startTimeMills;
    }
    // One frame of the follower as the unit drives it (leaps, height, then the path).
    bool Frame(float seconds) {
        Clock(seconds, seconds * 1000.0);
        ctrl.GetSkipMgr()->Update();
        ctrl.UpdateHeight(&unit);
        const bool moving = ctrl.IsMoving() && ctrl.ApplyMoving(&unit);
        unit.m_fLastUpdateTime = TimeManager::Instance()->m_fAccTime;
        return moving;
    }
    void Place(float x, float z) { unit.SetPosition(x, 0.0f, z); }
    Vector2 Ground() const { return {unit.GetPosition().x, unit.GetPosition().z}; }
    void Push(float x, float z, Vector2 now = {}) { ctrl.PushMoveTo(&unit, Vector3(x, 0, z), true, now); }
};

#define EXPECT_GROUND(v, ex, ez)         \
    do {                                 \
        EXPECT_NEAR((v).x, (ex), 1e-4f); \
        EXPECT_NEAR((v).y, (ez), 1e-4f); \
    } while (0)

#include <initializer_list>
#include <string>

#include "core/CSharpCallLuaUtil.h"
#include "lua/LuaEnv.h"

// Binds the numbered callbacks given to script functions that record "id(arg,arg)" in order.
class CallbackRecorder {
public:
    explicit CallbackRecorder(std::initializer_list<eGameLUAInteractionType> ids) {
        env.DoString("calls = {}");
        for (eGameLUAInteractionType id : ids) {
            const int n = static_cast<int>(id);
            env.DoString(
                std::string("function ") + CSharpCallLuaUtil::ScriptFunctionName(id) +
                "(...) local a = {} for i = 1, select('#', ...) do a[i] = tostring((select(i, ...))) end "
                "calls[#calls + 1] = '" +
                std::to_string(n) + "(' .. table.concat(a, ',') .. ')' end");
        }
        CSharpCallLuaUtil::Init(env);
    }
    ~CallbackRecorder() { CSharpCallLuaUtil::ClearFuncation(); }
    // The calls since the last read, space separated.
    std::string Calls() {
        return env.DoStringResult<std::string>("local s = table.concat(calls, ' ') calls = {} return s");
    }
    LuaEnv env;
};

#include "core/DataConfigManager.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

// Statuses through the unit's real status manager: 100 fixes the unit, 200 floats it, 16667
// carries no special flag.
class StatusTable {
public:
    StatusTable() {
        Saroq::DataConfigManager::Instance()->AddConfigs("dicStatusListData", R"([
            {"nStatusID": 100, "nLevel": 1, "strEffectType": [1]},
            {"nStatusID": 200, "nLevel": 1, "strEffectType": [31]},
            {"nStatusID": 16667, "nLevel": 1}
        ])");
    }
    ~StatusTable() { SPlayerStatusDataOfClient::ClearAllData(); }
    static bool Add(ClientCharacter& unit, int32_t id) {
        SPlayerStatusDataOfClient* r = SPlayerStatusDataOfClient::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = 1;
        r->uiTagetPlayerID = unit.ID();
        return unit.GetStatusMgr()->AddStatus(r);
    }
};
