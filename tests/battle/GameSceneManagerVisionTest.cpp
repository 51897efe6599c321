// The battle map's vision grid: the visibility table, the passes and their easing, the upload,
// the worker thread and the virtual views.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "battle/GameSceneManager.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "engine/Texture.h"
#include "tests/resources/ResourceFixture.h"
#include "tests/units/ClientCharacterManagerFixture.h"

namespace {

constexpr size_t kTableBytes = 33554432;

// A visibility table with the given bits set: (window column, window row, dx, dz) each.
struct TableBit {
    int column, row, dx, dz;
};
SharedBytes Table(std::initializer_list<TableBit> bits) {
    auto t = std::make_shared<std::vector<uint8_t>>(kTableBytes, 0);
    for (const TableBit& b : bits) {
        const int64_t cell = static_cast<int64_t>(b.row - 128) * 256 + (b.column - 128);
        const int64_t word = cell * 128 + 2 * (b.dz + 31) + (b.dx > 0 ? 1 : 0);
        const int bit = b.dx <= 0 ? b.dx + 31 : b.dx - 1;
        (*t)[static_cast<size_t>(word * 4 + bit / 8)] |= static_cast<uint8_t>(1u << (bit % 8));
    }
    return t;
}

class GameSceneManagerVisionTest : public ::testing::Test {
protected:
    GameSceneManager* map = nullptr;

    void SetUp() override {
        Engine::reset();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
        Tool::m_startTimeMills = 1'700'000'000'000;
    }
    void TearDown() override {
        map->End();
        GameSceneManager::MISTSTARTINDEX = 128;
        GameSceneManager::MISTENDINDEX = 384;
        map->Destory();
        Engine::reset();
    }
    // A unit viewer at vision cell (x, z).
    static ViewInstance Viewer(int x, int z, float length, bool block = false) {
        return ViewInstance(static_cast<float>(x), static_cast<float>(z), length, true, block, 0.0f);
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) map->RunMistPass();
    }
    int Value(int x, int z) { return map->_mistvaluer[GameSceneManager::MIST_ARRAY_INDEX(z, x)]; }
    uint32_t Finished() {
        std::lock_guard lock(map->_showmutex);
        return map->_updateindex;
    }
};

TEST_F(GameSceneManagerVisionTest, TableWordsAreLittleEndianAndBoundedAndBitsWrap) {
    EXPECT_EQ(map->GetVisibleDataByIdx(0), 0u);  // no table
    auto t = std::make_shared<std::vector<uint8_t>>(kTableBytes, 0);
    (*t)[0] = 0x01;
    (*t)[3] = 0x80;
    (*t)[4] = 0xFF;
    (*t)[kTableBytes - 1] = 0x12;
    map->LoadMaskCallBack("mapmist/a_mist.bin", t);
    map->End();
    EXPECT_EQ(map->GetVisibleDataByIdx(0), 0x80000001u);
    EXPECT_EQ(map->GetVisibleDataByIdx(1), 0x000000FFu);
    EXPECT_EQ(map->GetVisibleDataByIdx(8388607), 0x12000000u);
    EXPECT_EQ(map->GetVisibleDataByIdx(8388608), 0u);
    EXPECT_EQ(map->GetVisibleDataByIdx(-1), 0u);

    EXPECT_TRUE(GameSceneManager::HasFlag(0x80000001u, 0));
    EXPECT_TRUE(GameSceneManager::HasFlag(0x80000001u, 31));
    EXPECT_TRUE(GameSceneManager::HasFlag(0x80000001u, 32));  // bit 0 again
    EXPECT_TRUE(GameSceneManager::HasFlag(0x80000001u, -1));  // bit 31
    EXPECT_FALSE(GameSceneManager::HasFlag(0x80000001u, 1));
    EXPECT_EQ(GameSceneManager::MIST_ARRAY_INDEX(3, 5), 5u + 3u * 512u);
}

TEST_F(GameSceneManagerVisionTest, OnlyATableOfTheExactSizeIsTakenAndStartsTheWorker) {
    for (size_t size : {kTableBytes - 1, kTableBytes + 1, size_t(0)}) {
        auto t = std::make_shared<std::vector<uint8_t>>(size, 0xFF);
        map->LoadMaskCallBack("p", t);
        EXPECT_FALSE(map->IsMistRunning()) << size;
        EXPECT_EQ(map->GetVisibleDataByIdx(0), 0u) << size;
    }
    map->LoadMaskCallBack("p", nullptr);
    EXPECT_FALSE(map->IsMistRunning());
    map->LoadMaskCallBack("p", std::make_shared<std::vector<uint8_t>>(kTableBytes, 0xFF));
    EXPECT_TRUE(map->IsMistRunning());
    EXPECT_EQ(map->GetVisibleDataByIdx(5), 0xFFFFFFFFu);
    map->End();
    EXPECT_FALSE(map->IsMistRunning());
    map->End();
}

TEST_F(GameSceneManagerVisionTest, AViewerLightsCellsByDistanceAndValuesEaseTowardTheTarget) {
    map->SetMistViewers(true, {Viewer(250, 250, 8.0f)});
    map->RunMistPass();
    EXPECT_EQ(Finished(), 1u);
    EXPECT_EQ(Value(250, 250), 4);
    EXPECT_EQ(Value(200, 200), 4);  // window cells rise toward 128 too
    EXPECT_EQ(Value(100, 100), 0);  // outside the window: never written
    Passes(69);
    struct Case {
        int dx, dz, value;
    };
    // q = (dx^2 + dz^2) x 0.64 / 64; full sight below 0.7, fading to nothing at 1.
    for (const Case& c :
         {Case{0, 0, 255}, Case{9, 0, 255}, Case{-9, 0, 255}, Case{9, 3, 221}, Case{3, -9, 221},
          Case{9, 4, 155}, Case{-4, -9, 155}, Case{10, 0, 128}, Case{10, 1, 128}, Case{12, 0, 128}})
        EXPECT_EQ(Value(250 + c.dx, 250 + c.dz), c.value) << c.dx << "," << c.dz;
    EXPECT_EQ(Value(200, 200), 128);
    EXPECT_EQ(Value(383, 383), 128);
    EXPECT_EQ(Value(384, 384), 0);

    // The viewer leaves: down by 4 a pass, straight to 128 from below 133.
    map->SetMistViewers(true, {});
    Passes(5);
    EXPECT_EQ(Value(259, 254), 135);
    EXPECT_EQ(Value(250, 250), 235);
    map->RunMistPass();
    EXPECT_EQ(Value(259, 254), 131);
    map->RunMistPass();
    EXPECT_EQ(Value(259, 254), 128);
    EXPECT_EQ(Finished(), 77u);

    // Without a main role a pass ends before it starts: nothing counted, nothing changed.
    map->SetMistViewers(false, {Viewer(250, 250, 8.0f)});
    Passes(3);
    EXPECT_EQ(Finished(), 77u);
    EXPECT_EQ(Value(250, 250), 227);
}

TEST_F(GameSceneManagerVisionTest, WallsHideCellsFromBlockedViewersInsideTheTableAreaOnly) {
    // Cell (205, 205) is visible from a viewer 3 columns right and 2 rows below: word
    // (77 x 256 + 77) x 128 + 2 x 29 + 1, bit 2.
    SharedBytes t = Table({{205, 205, 3, -2}});
    EXPECT_EQ((*t)[((77 * 256 + 77) * 128 + 2 * 29 + 1) * 4], 1u << 2);
    map->LoadMaskCallBack("p", t);
    map->End();
    map->SetMistViewers(true, {Viewer(208, 203, 8.0f, true)});
    Passes(70);
    EXPECT_EQ(Value(205, 205), 255);
    EXPECT_EQ(Value(208, 203), 128);  // its own cell: the table says nothing
    EXPECT_EQ(Value(206, 205), 128);
    EXPECT_EQ(Value(208, 201), 255);  // row 201 is outside the table's rows
    // Without the block flag the table does not apply.
    map->SetMistViewers(true, {Viewer(208, 203, 8.0f, false)});
    Passes(40);
    EXPECT_EQ(Value(208, 203), 255);
    EXPECT_EQ(Value(206, 205), 255);
}

TEST_F(GameSceneManagerVisionTest, AMovedWindowNeverReachesOutsideTheGrid) {
    GameSceneManager::MISTSTARTINDEX = -40;
    GameSceneManager::MISTENDINDEX = 9000;
    map->SetMistViewers(true, {Viewer(2, 2, 8.0f), Viewer(509, 509, 30.0f, true), Viewer(0, 0, -1.0f)});
    Passes(2);
    EXPECT_EQ(Value(0, 0), 8);
    EXPECT_EQ(Value(511, 511), 8);
    GameSceneManager::MISTSTARTINDEX = 300;
    GameSceneManager::MISTENDINDEX = 100;
    Passes(1);
    EXPECT_EQ(Finished(), 3u);
}

TEST_F(GameSceneManagerVisionTest, UploadsFollowNewPassesAtMostEveryHundredMilliseconds) {
    map->UpdateMist();  // no texture yet: nothing
    auto* tex = new Texture2D("MistTexture", 512, 512, TextureFormat::Alpha8);
    map->_texture = WeakRef<Texture2D>(tex);
    map->SetMistViewers(true, {Viewer(250, 260, 8.0f)});
    map->RunMistPass();
    map->UpdateMist();
    ASSERT_EQ(tex->rawData().size(), 512u * 512u);
    EXPECT_EQ(static_cast<uint8_t>(tex->rawData()[250 + 260 * 512]), 4);
    EXPECT_EQ(map->_showindex, 1u);
    const int64_t first = map->_lastshowtime;
    EXPECT_EQ(first, Tool::m_startTimeMills);

    map->RunMistPass();
    Tool::m_startTimeMills += 50;
    map->UpdateMist();
    EXPECT_EQ(map->_showindex, 1u);
    EXPECT_EQ(static_cast<uint8_t>(tex->rawData()[250 + 260 * 512]), 4);
    Tool::m_startTimeMills += 51;
    map->UpdateMist();
    EXPECT_EQ(map->_showindex, 2u);
    EXPECT_EQ(static_cast<uint8_t>(tex->rawData()[250 + 260 * 512]), 8);
    // No newer pass: no upload, however long it has been.
    Tool::m_startTimeMills += 500;
    map->UpdateMist();
    EXPECT_EQ(map->_lastshowtime, first + 101);
    Object::destroyImmediate(tex);
}

TEST_F(GameSceneManagerVisionTest, TheWorkerRunsPassesUntilEnded) {
    map->Begin();
    map->SetMistViewers(true, {Viewer(250, 250, 8.0f)});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Finished() < 80 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(Finished(), 80u);
    map->RunMistPass();  // ignored while the worker runs
    {
        std::lock_guard lock(map->_showmutex);
        EXPECT_EQ(map->_mistvaluer[250 + 250 * 512], 255);
    }
    // A new Begin replaces the worker and counts from 0 again.
    map->Begin();
    EXPECT_TRUE(map->IsMistRunning());
    map->End();
    EXPECT_FALSE(map->IsMistRunning());
    const uint32_t after = Finished();
    EXPECT_LT(after, 80u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Finished(), after);
    // Quitting stops the worker; so does destroying the map object while it runs.
    map->Begin();
    map->OnApplicationQuit();
    EXPECT_FALSE(map->IsMistRunning());
    map->Begin();
    map->Destory();
    map = GameSceneManager::Instance();
    EXPECT_FALSE(map->IsMistRunning());
}

TEST_F(GameSceneManagerVisionTest, VirtualViewsAreKeptByIndexAndLeaveTheValuesAlone) {
    map->CreateViewInstance(3, 10.0f, 20.0f, 6.0f, true);
    map->CreateViewInstance(3, 11.0f, 21.0f, 7.0f, false);
    map->CreateViewInstance(4, 1.0f, 2.0f, 3.0f, true);
    ASSERT_EQ(map->m_mViewInstance.size(), 2u);
    const ViewInstance& v = map->m_mViewInstance[3];
    EXPECT_EQ(v.m_fX, 11.0f);
    EXPECT_EQ(v.m_fZ, 21.0f);
    EXPECT_EQ(v.m_fLength, 7.0f);
    EXPECT_FALSE(v.m_bBlock);
    EXPECT_TRUE(v.m_bUpdate);
    map->UpdateViewInstance(3, 250.0f, 250.0f);
    map->UpdateViewInstance(99, 1.0f, 1.0f);
    EXPECT_EQ(map->m_mViewInstance.count(99), 0u);
    EXPECT_EQ(map->m_mViewInstance[3].m_fX, 250.0f);
    EXPECT_EQ(map->m_mViewInstance[3].m_fLength, 7.0f);
    map->SetMistViewers(true, {});
    Passes(40);
    EXPECT_EQ(Value(250, 250), 128);
    map->DeleteViewInstance(4);
    EXPECT_EQ(map->m_mViewInstance.size(), 1u);
    map->ExitMap();
    EXPECT_TRUE(map->m_mViewInstance.empty());
}

// The table comes through the download manager from the package.
class GameSceneManagerVisionLoadTest : public ResourceFixture {
protected:
    void TearDown() override {
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        ResourceFixture::TearDown();
    }
};

TEST_F(GameSceneManagerVisionLoadTest, LoadMaskDataFetchesTheTableAndMakesANewTexture) {
    if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
    GameSceneManager* map = GameSceneManager::Instance();
    std::string table(kTableBytes, '\0');
    table[40] = 0x2A;
    WriteAll(Streaming("mapmist/arena_mist.bin"), table);
    map->LoadMaskData("arena");
    Texture2D* first = map->_texture.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 512);
    EXPECT_EQ(first->height(), 512);
    EXPECT_EQ(first->format(), TextureFormat::Alpha8);
    // The worker's first pass is slow under a thread checker on a loaded machine.
    ASSERT_TRUE(StepUntil([&] { return map->IsMistRunning(); }, 30000));
    EXPECT_EQ(map->GetVisibleDataByIdx(10), 0x2Au);

    // The next map: a new texture, no table until its own arrives; a missing one starts nothing.
    map->End();
    map->LoadMaskData("nowhere");
    EXPECT_EQ(map->GetVisibleDataByIdx(10), 0u);
    EXPECT_NE(map->_texture.get(), nullptr);
    EXPECT_NE(map->_texture.get(), first);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_FALSE(map->IsMistRunning());
}

}  // namespace

// The viewers come from the unit registry: the living units of the main role's side.
class GameSceneManagerVisionUnitsTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
    }
    void TearDown() override {
        map->Destory();
        RegistryFixture::TearDown();
    }
    ClientCharacter* Unit(uint32_t id, uint16_t side, float x, float z) {
        ClientCharacter* u = Make(id, 0x10);
        u->SetPlayerSide(side);
        u->SetPosition(x, z, true);
        return u;
    }
    int Value(float x, float z) {
        return map->_mistvaluer[GameSceneManager::MIST_ARRAY_INDEX(static_cast<int>(z / 0.79999995f),
                                                                   static_cast<int>(x / 0.79999995f))];
    }
    GameSceneManager* map = nullptr;
};

TEST_F(GameSceneManagerVisionUnitsTest, TheLivingUnitsOfTheMainRolesSideSee) {
    Unit(1, 1, 150.0f, 150.0f);
    // Without a main role nothing is made for it, and the passes end at once.
    map->CollectMistViewers();
    map->RunMistPass();
    EXPECT_EQ(m->PeekMainRole(), nullptr);
    EXPECT_EQ(map->_updateindex, 0u);

    m->GetMainRole()->SetPlayerSide(1);
    Unit(2, 2, 200.0f, 150.0f);  // another side
    ClientCharacter* dead = Unit(3, 1, 150.0f, 250.0f);
    dead->SetDead(true);
    Unit(4, 1, 250.0f, 250.0f);
    map->CollectMistViewers();
    for (int i = 0; i < 70; ++i) map->RunMistPass();
    EXPECT_EQ(Value(150.0f, 150.0f), 255);
    EXPECT_EQ(Value(250.0f, 250.0f), 255);
    EXPECT_EQ(Value(200.0f, 150.0f), 128);
    EXPECT_EQ(Value(150.0f, 250.0f), 128);
}
