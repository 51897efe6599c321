// The fog-of-war kit on its own: its worker reads the revealers while the main thread moves them,
// passes reach the main thread through the frames, a removed revealer is never read again, and a
// stop joins the worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/SceneObject.h"
#include "kits/fow/FogOfWarRender.h"
#include "kits/fow/FogOfWarSystem.h"
#include "kits/fow/FogRevealer.h"
#include "tests/kits/KitsFixture.h"

namespace {

// A revealer whose reads count, and which fails the test when read after it was removed.
class Probe : public FogRevealer {
public:
    Probe(float x, float z, float r) : x_(x), z_(z), r_(r) {}
    bool IsValid() override {
        reads.fetch_add(1);
        if (removed.load()) readAfterRemove.store(true);
        return valid.load();
    }
    Vector3 GetPosition() override { return Vector3(x_.load(), 0, z_.load()); }
    float GetRadius() override { return r_.load(); }
    void Update(int32_t) override {}
    void Release() override {}
    void MoveTo(float x, float z) {
        x_.store(x);
        z_.store(z);
    }
    std::atomic<bool> valid{true}, removed{false}, readAfterRemove{false};
    std::atomic<int> reads{0};

private:
    std::atomic<float> x_, z_, r_;
};

class FogOfWarKitTest : public KitsTest {
protected:
    std::vector<std::unique_ptr<Probe>> probes_;
    void TearDown() override {
        if (FogOfWarSystem* k = FogOfWarSystem::Peek()) k->Exit();
        KitsTest::TearDown();
    }
    FogOfWarSystem* kit() { return FogOfWarSystem::Instance(); }
    // A revealer that lives until the tear-down has stopped the worker: one made on a test's
    // stack would die while the worker may still read it.
    Probe& MakeProbe(float x, float z, float r) {
        probes_.push_back(std::make_unique<Probe>(x, z, r));
        return *probes_.back();
    }
    // Frames until the main thread shows a pass newer than `after` (for at most 10 s: frames
    // take microseconds, the worker's wake-up may take longer).
    bool FramesUntilPassAfter(uint64_t after) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (kit()->ShownPass() <= after && std::chrono::steady_clock::now() < deadline) {
            frames(1, 0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return kit()->ShownPass() > after;
    }
};

TEST_F(FogOfWarKitTest, PassesOfTheWorkerReachTheMainThreadThroughTheFrames) {
    Probe& a = MakeProbe(100, 100, 12);
    kit()->StartUp();
    kit()->AddRevealer(&a);
    kit()->AddRevealer(&a);  // once only
    kit()->AddRevealer(nullptr);
    EXPECT_EQ(kit()->RevealerCount(), 1u);
    EXPECT_EQ(kit()->FogTexture(), nullptr);
    EXPECT_FLOAT_EQ(kit()->BlendFactor(), 1.0f);
    ASSERT_TRUE(FramesUntilPassAfter(0));
    EXPECT_TRUE(kit()->IsVisible(Vector3(100, 0, 110)));
    EXPECT_FALSE(kit()->IsVisible(Vector3(100, 0, 120)));
    ASSERT_NE(kit()->FogTexture(), nullptr);
    EXPECT_EQ(kit()->FogTexture()->width(), FogOfWarSystem::kTextureSize);

    // Moved by the main thread while the worker runs: a pass asked for after the move shows it.
    a.MoveTo(400, 50);
    frames(3, 0.016f);
    ASSERT_TRUE(kit()->WaitForPass(5000));
    EXPECT_TRUE(kit()->IsVisible(Vector3(400, 0, 50)));
    EXPECT_FALSE(kit()->IsVisible(Vector3(100, 0, 100)));
    EXPECT_TRUE(kit()->IsExplored(Vector3(100, 0, 100)));
    // An invalid revealer reveals nothing.
    a.valid.store(false);
    ASSERT_TRUE(kit()->WaitForPass(5000));
    EXPECT_FALSE(kit()->IsVisible(Vector3(400, 0, 50)));
}

TEST_F(FogOfWarKitTest, ARemovedRevealerIsNeverReadAgainAndExitJoinsTheWorker) {
    std::vector<std::unique_ptr<Probe>> probes;
    kit()->StartUp();
    for (int i = 0; i < 20; ++i) {
        probes.push_back(std::make_unique<Probe>(10.0f * i, 10.0f * i, 5));
        kit()->AddRevealer(probes.back().get());
    }
    // Remove while the worker is busy, frame after frame.
    for (int i = 0; i < 20; ++i) {
        frames(1, 0.016f);
        kit()->RemoveRevealer(probes[i].get());
        probes[i]->removed.store(true);
    }
    ASSERT_TRUE(kit()->WaitForPass(5000));
    EXPECT_EQ(kit()->RevealerCount(), 0u);
    for (auto& p : probes) EXPECT_FALSE(p->readAfterRemove.load());
    kit()->RemoveRevealer(probes[0].get());  // not listed: nothing

    kit()->Exit();
    EXPECT_FALSE(kit()->IsRunning());
    EXPECT_FALSE(kit()->WaitForPass(10));
    EXPECT_FALSE(kit()->IsVisible(Vector3(0, 0, 0)));
    frames(3, 0.016f);  // a stopped kit asks for nothing
    // Started again: empty grids, a new worker.
    Probe& b = MakeProbe(256, 256, 30);
    kit()->StartUp();
    EXPECT_EQ(kit()->ShownPass(), 0u);
    kit()->AddRevealer(&b);
    ASSERT_TRUE(kit()->WaitForPass(5000));
    EXPECT_TRUE(kit()->IsVisible(Vector3(256, 0, 256)));
    EXPECT_FALSE(kit()->IsExplored(Vector3(0, 0, 0)));
}

TEST_F(FogOfWarKitTest, WorldSizeAndTheRenderComponent) {
    kit()->SetWorldSize(1024);
    for (float bad : {0.0f, -5.0f, NAN, INFINITY}) kit()->SetWorldSize(bad);
    EXPECT_FLOAT_EQ(kit()->WorldSize(), 1024);
    Probe& a = MakeProbe(1000, 1000, 10);
    kit()->StartUp();
    kit()->AddRevealer(&a);
    ASSERT_TRUE(kit()->WaitForPass(5000));
    EXPECT_TRUE(kit()->IsVisible(Vector3(1000, 0, 1000)));
    EXPECT_FALSE(kit()->IsVisible(Vector3(1030, 0, 1000)));

    SceneObject* o = SceneObject::create("FOWRender");
    FogOfWarRender* r = o->add<FogOfWarRender>();
    EXPECT_EQ(r->drawnTexture(), kit()->FogTexture());
    r->activate(false);
    EXPECT_EQ(r->drawnTexture(), nullptr);
    EXPECT_FALSE(r->isActivated());
    // The blend factor starts again at each new texture and rises with the frames.
    frames(1, 0.016f);
    const float b = kit()->BlendFactor();
    EXPECT_LE(b, 1.0f);
    EXPECT_GE(b, 0.0f);
}

TEST_F(FogOfWarKitTest, TheSystemIsOneKeptObjectAndDestroyingItStopsTheWorker) {
    FogOfWarSystem* k = kit();
    EXPECT_EQ(kit(), k);
    EXPECT_TRUE(k->sceneObject()->keepAcrossLoads());
    EXPECT_EQ(k->sceneObject()->name(), "FogOfWarSystem");
    k->StartUp();
    Object::destroyImmediate(k->sceneObject());
    EXPECT_EQ(FogOfWarSystem::Peek(), nullptr);
}

}  // namespace
