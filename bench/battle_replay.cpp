// Replaying a recorded battle at full speed: a replay file of 10,000 battle messages is loaded
// once; each iteration seeks back to the start and plays every message in one player step and
// one hub pass, through PreProcessProto and the hub's queue to a registered handler. Counter:
// messages per second (items_per_second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "battle/GameVideoManager.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "net/MessageCenter.h"
#include "net/NetBytes.h"
#include "resources/Config.h"
#include "resources/LoadManager.h"

namespace {

using Saroq::GameVideoManager;

constexpr int kMessages = 10000;

void BM_ReplayTenThousandMessages(benchmark::State& state) {
    Engine::reset();
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "gc_bench_replay";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(root / "data");
    Saroq::Config::SetDeviceRoots(root.string(), (root / "data").string());
    GameVideoManager* gvm = GameVideoManager::Instance();

    // A battle's worth of small messages over 100 s, as the recorder stores them.
    Saroq::GVBattleDataInfo info;
    for (int i = 0; i < kMessages; ++i) {
        sSocketData d;
        d._protocallType = 500 + i % 7;
        d._id = 70000 + i % 30;
        d._data = MakeBytes(Bytes(24, static_cast<uint8_t>(i)));
        info.msgs.push_back({i * 10, Saroq::GVGameStatusMsg::FrameBytes(d)});
    }
    const auto bytes = info.ToFileBytes();
    std::filesystem::create_directories(root / "data" / "gamerecodevoide");
    std::ofstream(root / "data" / "gamerecodevoide" / "bench.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    gvm->LoadGameStateData("bench");
    for (int i = 0; i < 5000 && !gvm->IsDrive(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the file is read off the frame
        Tool::m_startTimeMills += 20;
        Saroq::LoadManager::Instance()->FixedUpdate();
    }
    if (!gvm->IsDrive()) {
        state.SkipWithError("the replay did not load");
        return;
    }
    int64_t handled = 0;
    auto h = Callback_NetMessage_Handle::FromOwner(&handled, [&handled](ByteStreamBuff*) { ++handled; });
    MessageCenter::Instance()->RegNetMessageProcesser(1);  // the battle socket's queue, as its Init makes it
    for (int t = 500; t < 507; ++t) MessageCenter::Instance()->addObsever(t, h, 1);

    for (auto _ : state) {
        gvm->SetProgress(0.0f);
        gvm->OnUpdate(200.0f);  // far past the last message
        MessageCenter::Instance()->OnUpdate(0);
    }
    state.SetItemsProcessed(handled);
    state.counters["handled_per_pass"] =
        static_cast<double>(handled) / static_cast<double>(state.iterations());
    for (int t = 500; t < 507; ++t) MessageCenter::Instance()->removeObserver(t, h, 1);
    gvm->Destory();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ReplayTenThousandMessages)->Unit(benchmark::kMillisecond);

}  // namespace
