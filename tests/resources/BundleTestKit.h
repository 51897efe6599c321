#pragma once
// A resource fixture whose package holds real bundles packed by bundle-pack's library from a source
// folder written by the test, with frames stepped through the engine's loop.
#include <filesystem>
#include <fstream>

#include "core/TimeEventControl.h"
#include "engine/FrameLoop.h"
#include "resources/AssetsManager.h"
#include "resources/AtlasManager.h"
#include "tests/resources/ResourceFixture.h"
#include "tools/lib-bundlepack/BundlePacker.h"

class BundleFixture : public ResourceFixture {
protected:
    std::string src;

    void SetUp() override {
        ResourceFixture::SetUp();
        src = root / "src";
        Saroq::Config::setLoadType(Saroq::Config::LoadType::Asynch);
        Saroq::AtlasManager::deviceLevel = 3;
        fsh();  // the file lists (empty: every bundle is read from the package)
    }
    void TearDown() override {
        if (Saroq::AssetsManager::isCreate())
            Object::destroyImmediate(Saroq::AssetsManager::Instance()->sceneObject());
        if (Saroq::AtlasManager::isCreate())
            Object::destroyImmediate(Saroq::AtlasManager::Instance()->sceneObject());
        if (TimeEventControl::HasInstance()) TimeEventControl::Instance()->Destory();
        Saroq::Config::setLoadType(Saroq::Config::LoadType::None);
        ResourceFixture::TearDown();
    }
    void Src(const std::string& rel, const std::string& text) { WriteAll(src + "/" + rel, text); }
    void Pack() {
        auto r = BundlePacker::Pack(src, Streaming(""));
        ASSERT_TRUE(r.ok) << r.error;
    }
    Saroq::AssetsManager& am() { return *Saroq::AssetsManager::Instance(); }
    // One updating frame: the loop (fixed step with the queue, posted completions, routines),
    // then the frame hub's timer update.
    void Frame() {
        Tool::m_startTimeMills += 21;
        FrameLoop::step(0.021f);
        TimeEventControl::Instance()->OnUpdate(0.021f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool FramesUntil(const std::function<bool()>& cond, int max = 200) {
        for (int i = 0; i < max && !cond(); ++i) Frame();
        return cond();
    }
    int BundleCount(const std::string& ab) {
        auto it = am().loadFinish.find(ab);
        return it == am().loadFinish.end() ? -1 : it->second->nReferenceCount;
    }
    // Loads the manifest and the file list as the start-up load does.
    void StartUp() {
        Saroq::AtlasManager::Instance();
        bool done = false;
        Routines::start(am().sceneObject()->get<Saroq::AssetsManager>(),
                        [](Saroq::AssetsManager* m, bool* d) -> Routine {
                            co_await m->InitAsste();
                            *d = true;
                        }(&am(), &done));
        ASSERT_TRUE(FramesUntil([&] { return done; }));
    }
};
