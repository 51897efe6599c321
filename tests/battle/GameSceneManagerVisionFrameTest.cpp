// The vision worker learns of each frame from the frame loop's step of the map, also when the
// scripts replace the map's per-frame update.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "battle/GameSceneManager.h"
#include "battle/GameSceneManagerBindings.h"
#include "core/Tool.h"
#include "tests/units/ClientCharacterManagerFixture.h"

namespace {

class GameSceneManagerVisionFrameTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        GameSceneManagerBindings::Bind(env);
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
        Tool::m_startTimeMills = 1'700'000'000'000;
    }
    void TearDown() override {
        map->End();
        map->Destory();
        RegistryFixture::TearDown();
    }
    int Seen(float x, float z) {
        std::lock_guard lock(map->_showmutex);
        return map->_mistvaluer[GameSceneManager::MIST_ARRAY_INDEX(static_cast<int>(z / 0.79999995f),
                                                                   static_cast<int>(x / 0.79999995f))];
    }
    // Frames of the loop until the cell is fully seen (or 10 s have passed).
    int FramesUntilSeen(float x, float z) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int frames = 0;
        while (Seen(x, z) < 255 && std::chrono::steady_clock::now() < deadline) {
            Tool::m_startTimeMills += 33;
            map->Update(0.033f);
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }
    GameSceneManager* map = nullptr;
};

TEST_F(GameSceneManagerVisionFrameTest, AReplacedPerFrameUpdateDoesNotStopTheVision) {
    map->Begin();  // no main role yet: the worker starts with no viewers
    env.DoString(R"(
        local patch = require('patch')
        replaced = 0
        patch.replace('GameSceneManager', 'OnUpdate', function(self, dt) replaced = replaced + 1 end))");
    m->GetMainRole()->SetPlayerSide(1);
    ClientCharacter* scout = m->GetOrCreateClientCharacter(2, 0x10);
    scout->SetPlayerSide(1);
    scout->SetPlayerViewSight(8.0f);
    scout->SetPosition(150.0f, 150.0f, true);
    FramesUntilSeen(150.0f, 150.0f);
    EXPECT_EQ(Seen(150.0f, 150.0f), 255);
    EXPECT_GT(env.DoStringResult<int>("return replaced"), 0);

    // The unit walks away: the next frames hand the new position over as well.
    scout->SetPosition(250.0f, 250.0f, true);
    FramesUntilSeen(250.0f, 250.0f);
    EXPECT_EQ(Seen(250.0f, 250.0f), 255);
}

}  // namespace
