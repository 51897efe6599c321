/*
 * Gives each test a reset engine, a LuaManager that reads scripts from an in-memory map, and a
 * capture of the log. A test adds files with Script, calls InitLuaEnv through lua(), then inspects
 * the state with Eval and Errors. The managers are process-wide, so TearDown takes down those that
 * exist and clears the script source before the next test.
 */
#pragma once
// A fresh engine with the Lua host reading scripts from memory, and the frame hub on demand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CSharpCallLuaUtil.h"
#include "core/CoreSettings.h"
#include "core/GlobalUpdateManager.h"
#include "core/LuaManager.h"
#include "core/LuaScriptSource.h"
#include "core/TimeEventControl.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "lua/LuaEnv.h"
#include "resources/FileSystemHelper.h"

class LuaHostFixture : public ::testing::Test {
protected:
    std::shared_ptr<MemoryScriptSource> src = std::make_shared<MemoryScriptSource>();
    std::unique_ptr<LogCapture> capture;

    static std::string P(const std::string& rel) { return "Assets/GameResources/LuaScripts/" + rel; }
    void Script(const std::string& rel, const std::string& text) { src->files[P(rel)] = text; }

    void SetUp() override {
        Engine::reset();
        LuaManager::SetScriptSource(src);
        capture = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        if (LuaManager::HasInstance()) {
            // Dispose lets go of the Lua environment before Destory drops the manager itself. The
            // HasInstance checks skip managers the test did not use.
            LuaManager::Instance()->Dispose();
            LuaManager::Instance()->Destory();
        }
        Saroq::GlobalUpdateManager::traceStep = nullptr;
        Engine::reset();
        if (TimeEventControl::HasInstance()) TimeEventControl::Instance()->Destory();
        if (Saroq::FileSystemHelper::HasInstance()) Saroq::FileSystemHelper::Instance()->Destory();
        LuaManager::SetScriptSource(nullptr);
        // Released last, so that errors logged during the teardown above still go to the capture.
        capture.reset();
    }
    LuaManager& lua() { return *LuaManager::Instance(); }
    template <class T>
    T Eval(const std::string& expr) {
        // Needs a live environment, so InitLuaEnv must have run. The text is placed after
        // "return", so it must be an expression, not a statement.
        return lua().GetLuaEnv()->DoStringResult<T>("return " + expr);
    }
    // Counts error entries that contain the given part, so a test can require exactly one report
    // and not just some report.
    size_t Errors(const std::string& part) {
        size_t n = 0;
        for (const auto& m : capture->entries())
            if (m.type == LogType::Error && m.text.find(part) != std::string::npos) ++n;
        return n;
    }
};
