#pragma once
// A device with its package and writable folders in a temp folder, a resource server on
// loopback, fresh resource managers, and a fixed step driven by the test with its own clock.
#include <gtest/gtest.h>

#include "core/Logger.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "resources/CacheFileHelper.h"
#include "resources/Config.h"
#include "resources/FileCacheHelper.h"
#include "resources/FileSystemHelper.h"
#include "resources/LoadManager.h"
#include "tests/fixtures/TestHttpServer.h"
#include "tests/resources/Md5.h"
#include "tests/resources/TempDir.h"

class ResourceFixture : public ::testing::Test {
protected:
    TempDir root;
    TestHttpServer server;
    std::string streaming;   // the engine's streaming root
    std::string persistent;  // the engine's persistent root
    std::vector<std::pair<std::string, bool>> cacheResults;
    std::string savedServer;
    std::unique_ptr<LogCapture> capture;

    void SetUp() override {
        Engine::reset();  // first: it also forgets the device folders
        streaming = root / "pkg";
        persistent = root / "data";
        std::filesystem::create_directories(streaming + "/android");
        std::filesystem::create_directories(persistent);
        Saroq::Config::SetDeviceRoots(streaming, persistent);
        savedServer = Saroq::Config::strServerFileDataPath;
        Saroq::Config::strServerFileDataPath = server.base();
        Saroq::Config::SetResVersion("1");
        DropManagers();
        Saroq::CacheFileHelper::OnCacheFileResult = [this](const std::string& p, bool ok) {
            cacheResults.emplace_back(p, ok);
        };
        Tool::m_startTimeMills = 1'700'000'000'000;
        capture = std::make_unique<LogCapture>();
    }
    static void DropManagers() {
        if (Saroq::LoadManager::isCreate())
            Object::destroyImmediate(Saroq::LoadManager::Instance()->sceneObject());
        if (Saroq::FileSystemHelper::HasInstance()) Saroq::FileSystemHelper::Instance()->Destory();
        if (Saroq::CacheFileHelper::HasInstance()) Saroq::CacheFileHelper::Instance()->Destory();
    }
    void TearDown() override {
        DropManagers();
        Engine::reset();
        FileCacheHelper::OnApplicationQuit();
        capture.reset();
        Saroq::CacheFileHelper::OnCacheFileResult = nullptr;
        Saroq::LoadManager::engineAssets = {};
        Saroq::Config::strServerFileDataPath = savedServer;
        Saroq::Config::SetResVersion("");
    }

    Saroq::LoadManager& lm() { return *Saroq::LoadManager::Instance(); }
    Saroq::FileSystemHelper& fsh() { return *Saroq::FileSystemHelper::Instance(); }

    std::string Streaming(const std::string& rel) {
        return Saroq::Config::GetRunningTimeStreamingAssetsPath() + rel;
    }
    std::string Cache(const std::string& rel) { return Saroq::Config::GetCacheFileDataPath() + rel; }
    std::string ServerPath(const std::string& rel) { return "android/1/" + rel; }
    std::string ServerUrl(const std::string& rel) {
        return Saroq::Config::GetCustomServerFileDataPath() + rel;
    }

    // One fixed step; the frame clock advances by advanceMs first.
    void Step(int64_t advanceMs = 20) {
        Tool::m_startTimeMills += advanceMs;
        lm().FixedUpdate();
    }
    // Fixed steps until cond holds, real time passing between them so transfers can progress.
    // The frame clock follows real time unless advanceMs says how far each step moves it.
    bool StepUntil(const std::function<bool()>& cond, int maxMs = 10000, int64_t advanceMs = -1) {
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!cond()) {
            auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::milliseconds(maxMs)) return false;
            int64_t real = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            last = now;
            Step(advanceMs < 0 ? real : advanceMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A callback that records what it got.
    struct Got {
        int calls = 0;
        std::string url;
        LoadObject result;
    };
    LoadCallBack Record(Got& g, uint64_t key = 0) {
        return LoadCallBack(&g, key, [&g](const std::string& u, const LoadObject& r) {
            ++g.calls;
            g.url = u;
            g.result = r;
        });
    }
    // Queues a load and steps until its callback ran.
    LoadObject LoadNow(const std::string& url, bool www = false, bool save = false) {
        Got g;
        lm().LoadAssets(url, Record(g), 0, www, save, 0);
        EXPECT_TRUE(StepUntil([&] { return g.calls > 0; })) << url;
        return g.result;
    }

    bool Logged(const std::string& part) { return capture->contains(LogType::Error, part); }

    // The server list entry JSON of one file.
    static std::string Entry(const std::string& path, const std::string& body, bool bLocal = false) {
        return R"({"path":")" + path + R"(","md5":")" + Md5Hex(body) + R"(","bLocal":)" +
               (bLocal ? "true" : "false") + R"(,"size":)" + std::to_string(body.size()) +
               R"(,"bMainAsset":false})";
    }
};
