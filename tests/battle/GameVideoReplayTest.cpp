// Battle replays: frames recorded as the battle socket's receive thread cuts them from a real
// loopback server, saved as a named file in the persistent folder, loaded back and played through
// the hub to the same handlers; seeking, the skip list, the name list and damaged files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "battle/BattleBindings.h"
#include "battle/GameVideoManager.h"
#include "core/AES.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "lua/LuaEnv.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/MessageCenter.h"
#include "net/MsgSkillRecords.h"
#include "net/NetSettings.h"
#include "net/ReadSteamBuff.h"
#include "resources/Config.h"
#include "tests/battle/LoadManagerSteps.h"
#include "tests/net/NetTestUtil.h"
#include "tests/resources/TempDir.h"
#include "tools/lib-netserver/TestNetServer.h"

namespace {

using Saroq::GameVideoManager;
using Saroq::GVBattleDataInfo;
using Saroq::GVGameStatusMsg;
namespace fs = std::filesystem;

// A recorded frame as the recorder stores it.
GVGameStatusMsg Frame(int64_t time, uint16_t type, uint32_t id, std::vector<uint8_t> body = {}) {
    sSocketData d;
    d._protocallType = type;
    d._id = id;
    d._data = MakeBytes(std::move(body));
    return {time, GVGameStatusMsg::FrameBytes(d)};
}

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        fs::create_directories(dir / "data");
        Saroq::Config::SetDeviceRoots(dir.str(), dir / "data");
        NetSettings::ResetToDefaults();
        CharacterManager::SetRoleID(4242);
        if (GameVideoManager::HasInstance()) GameVideoManager::Instance()->Destory();
        gvm = GameVideoManager::Instance();
        gvm->ReadCacheData();
        env.DoString(R"(
            calls = {}
            function GVM_StartDriveGameVideo(ok, role) calls[#calls + 1] = 'start(' .. tostring(ok) .. ',' .. tostring(role) .. ')' end
            function GVM_DriveReConnectServer(t, ms) calls[#calls + 1] = 'again(' .. t .. ',' .. ms .. ')' end
        )");
        CSharpCallLuaUtil::Init(env);
        GameSocketManager::Instance()->AddLuaSocketID(nullptr, nullptr);  // every type to the handlers
        for (int type : {500, 600, 1022, 1054}) Handle(type);
    }
    void TearDown() override {
        GameSocketManager::Instance()->CloseAllSocket();
        server.reset();
        for (auto& [type, h] : bound) MessageCenter::Instance()->removeObserver(type, h, 1);
        gvm->Destory();
        CSharpCallLuaUtil::ClearFuncation();
        Preferences::deleteAll();
        LoadManagerSteps::Drop();
        Engine::reset();
    }

    // Every battle message the hub hands out for `type`, as "type:id:body bytes".
    void Handle(int type) {
        auto h = Callback_NetMessage_Handle::FromOwner(
            reinterpret_cast<void*>(static_cast<intptr_t>(bound.size() + 1)), [this](ByteStreamBuff* b) {
                std::string body;
                auto* r = dynamic_cast<ReadSteamBuff*>(b);
                if (r != nullptr)
                    while (r->ReadPosition() < r->GetDataCount())
                        body += std::to_string(r->Read_Byte()) + ".";
                seen.push_back(std::to_string(b->GetMsgType()) + ":" + std::to_string(b->GetID()) + ":" +
                               body);
            });
        MessageCenter::Instance()->addObsever(type, h, 1);
        bound.emplace_back(type, h);
    }
    void ConnectBattle() {
        server = std::make_unique<netserver::TestNetServer>(NetSettings::ScramblerStartByte());
        GameSocketManager* gsm = GameSocketManager::Instance();
        gsm->ConnectSocket(1, "127.0.0.1", server->Port(), nullptr);
        ASSERT_TRUE(nettest::WaitFor([&] { return gsm->GetSocket(1)->IsConnceted(); }));
        ASSERT_TRUE(server->WaitForConnections(1, std::chrono::seconds(5)));
    }
    // Hub passes until `n` messages were handed out (or a few seconds went by).
    void Pump(size_t n) {
        nettest::WaitFor([&] {
            MessageCenter::Instance()->OnUpdate(0);
            return seen.size() >= n;
        });
    }
    // Loads `name` and steps the load manager until the load answered.
    void Load(const std::string& name) {
        const size_t before = Calls().size();
        gvm->LoadGameStateData(name);
        nettest::WaitFor([&] {
            LoadManagerSteps::Step();
            return Calls().size() > before;
        });
    }
    // One player step of dt seconds, then the hub's pass, as the frame loop runs them.
    void Play(float dt) {
        gvm->OnUpdate(dt);
        MessageCenter::Instance()->OnUpdate(0);
    }
    std::string Calls() { return env.DoStringResult<std::string>("return table.concat(calls, ' ')"); }
    std::string TakeCalls() {
        return env.DoStringResult<std::string>("local s = table.concat(calls, ' ') calls = {} return s");
    }
    std::string File(const std::string& name) { return gvm->GetAssetFilePath(name); }
    void Write(const std::string& name, const std::string& bytes) {
        fs::create_directories(fs::path(File(name)).parent_path());
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    void Save(const std::string& name, GVBattleDataInfo info) {
        auto bytes = info.ToFileBytes();
        ASSERT_TRUE(bytes);
        Write(name, std::string(bytes->begin(), bytes->end()));
    }

    TempDir dir;
    LuaEnv env;
    GameVideoManager* gvm = nullptr;
    std::unique_ptr<netserver::TestNetServer> server;
    std::vector<std::tuple<int, Callback_NetMessage_Handle>> bound;
    std::vector<std::string> seen;
};

TEST_F(Replay, ARecordedBattleReplaysTheSameMessagesToTheSameHandlers) {
    ConnectBattle();
    server->Latest()->Send({7, 500, 0, {1, 2, 3}});  // before the start message: time 0
    server->Latest()->Send({1, 1022, 0, {}});
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    server->Latest()->Send({70001, 600, 0, {9}});
    server->Latest()->Send({1, 1022, 0, {5}});  // a later start message (a new map)
    Pump(4);
    const std::vector<std::string> live = seen;
    ASSERT_EQ(live.size(), 4u) << gvm->Recorder().RecordedCount() << " recorded, "
                               << MessageCenter::Instance()->QueuedCount(1) << " queued";
    ASSERT_EQ(gvm->Recorder().RecordedCount(), 4u);

    gvm->SaveGameStateData("first fight");
    EXPECT_TRUE(fs::exists(File("first fight")));
    EXPECT_EQ(gvm->strCacheData, "first fight|");
    EXPECT_EQ(Preferences::getString(gvm->GetCacheKey()), "first fight|");
    EXPECT_EQ(gvm->Recorder().RecordedCount(), 0u);
    GameSocketManager::Instance()->CloseAllSocket();  // no server from here on

    // The file holds whole frames with their rebuilt headers.
    std::ifstream in(File("first fight"), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), {});
    std::string why;
    auto file = GVBattleDataInfo::FromFileBytes(Bytes(raw.begin(), raw.end()), why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(file->roleid, 4242u);
    ASSERT_EQ(file->msgs.size(), 4u);
    EXPECT_EQ(file->msgs[0].time, 0);
    EXPECT_EQ(file->msgs[1].data, (Bytes{0x0B, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0x03, 0}));
    EXPECT_GE(file->msgs[2].time, 50);
    const int64_t second = file->msgs[3].time;

    seen.clear();
    TakeCalls();
    Load("first fight");
    EXPECT_EQ(TakeCalls(), "start(true,4242)");
    EXPECT_TRUE(gvm->IsDrive());
    EXPECT_EQ(gvm->totleTime, second);
    Play(0.0f);  // the frames of time 0: the early one and the start message
    EXPECT_EQ(seen, std::vector<std::string>(live.begin(), live.begin() + 2));
    Play(static_cast<float>(second) / 1000.0f + 0.01f);
    EXPECT_EQ(seen, live);
    EXPECT_EQ(TakeCalls(), "again(1022," + std::to_string(second) + ")");
    EXPECT_EQ(gvm->GetProgress(), static_cast<float>(gvm->passtime) / static_cast<float>(second));

    // Back to the start: callback 70 with (0, 0) and everything plays again.
    seen.clear();
    gvm->SetProgress(0.0f);
    EXPECT_EQ(TakeCalls(), "again(0,0)");
    Play(10.0f);
    EXPECT_EQ(seen, live);
    Play(10.0f);  // after the last message playback stays on
    EXPECT_TRUE(gvm->IsDrive());

    // A save during playback ends it and writes nothing.
    gvm->SaveGameStateData("other");
    EXPECT_FALSE(gvm->IsDrive());
    EXPECT_FALSE(fs::exists(File("other")));
    EXPECT_EQ(gvm->strCacheData, "first fight|");
}

// The receive thread appends while the main thread switches, replaces the id set and saves: every
// frame lands in exactly one saved recording or is dropped by a switch, and nothing races.
TEST_F(Replay, TheReceiveThreadRecordsWhileTheMainThreadSavesAndSwitches) {
    ConnectBattle();
    gvm->SetCacheRecodeMaxCount(1000);
    std::thread sender([&] {
        for (int i = 0; i < 400; ++i) server->Latest()->Send({static_cast<uint32_t>(i), 500, 0, {1}});
    });
    for (int i = 0; i < 60; ++i) {
        gvm->AddLuaRecodeMsgID(std::vector<int32_t>{600 + i}, std::nullopt);
        if (i % 10 == 5) gvm->SetAutoRecodeVideo(false), gvm->SetAutoRecodeVideo(true);
        gvm->SaveGameStateData("part" + std::to_string(i));
        MessageCenter::Instance()->OnUpdate(0);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    sender.join();
    Pump(400);
    EXPECT_EQ(seen.size(), 400u);  // the hub got every frame, whatever the recorder did
    gvm->SaveGameStateData("last");
    EXPECT_TRUE(gvm->IsContainsGameSesion("last|"));
}

TEST_F(Replay, SeekingForwardSkipsOldSkipListMessagesAndTheSwitchDropsTheRecording) {
    GVBattleDataInfo info;
    info.roleid = 9;
    for (int64_t t = 0; t <= 100000; t += 10000) {
        info.msgs.push_back(Frame(t, 1054, static_cast<uint32_t>(t / 1000)));
        info.msgs.push_back(Frame(t, 500, static_cast<uint32_t>(t / 1000)));
    }
    info.msgs.push_back(Frame(59500, 1054, 595));  // within the window before the head
    std::stable_sort(info.msgs.begin(), info.msgs.end(), [](auto& a, auto& b) { return a.time < b.time; });
    Save("long", info);
    gvm->AddLuaRecodeMsgID(std::nullopt, std::vector<int32_t>{1054});
    Load("long");
    ASSERT_TRUE(gvm->IsDrive());
    EXPECT_EQ(gvm->totleTime, 100000);
    gvm->SetProgress(0.6f);
    const int64_t head = static_cast<int64_t>(std::ceil(100000.0f * 0.6f));  // single precision: 60001
    EXPECT_EQ(gvm->passtime, head);
    Play(0.0f);
    std::vector<std::string> expect;
    for (int t = 0; t <= 60; t += 10) {
        if (t == 60) expect.push_back("1054:595:");
        if (t == 60) expect.push_back("1054:60:");  // at the head itself
        expect.push_back("500:" + std::to_string(t) + ":");
    }
    std::vector<std::string> sorted = seen;
    EXPECT_EQ(sorted.size(), expect.size());
    for (const std::string& e : expect) EXPECT_NE(std::find(seen.begin(), seen.end(), e), seen.end()) << e;
    EXPECT_EQ(gvm->GetProgress(), static_cast<float>(head) / 100000.0f);
    // Not a number: the play head stays.
    gvm->SetProgress(NAN);
    EXPECT_EQ(gvm->passtime, head);

    // Recording off ends playback; frames are not recorded while it is off, nor during playback.
    sSocketData d;
    d._protocallType = 500;
    gvm->SetAutoRecodeVideo(false);
    EXPECT_FALSE(gvm->IsDrive());
    gvm->RecodeGameStateMassage(d);
    EXPECT_EQ(gvm->Recorder().RecordedCount(), 0u);
    gvm->SaveGameStateData("ignored");  // switched off: nothing
    EXPECT_EQ(gvm->strCacheData, "");
    gvm->SetAutoRecodeVideo(true);
    gvm->AddLuaRecodeMsgID(std::vector<int32_t>{500}, std::nullopt);
    EXPECT_FALSE(gvm->CheckMsgIDIsValid(500));
    EXPECT_TRUE(gvm->CheckMsgIDIsValid(600));
    EXPECT_TRUE(gvm->jumpMsgIDs.empty());
}

// A script that ends playback from callback 70 ends the player's step there.
TEST_F(Replay, AScriptEndingPlaybackFromTheCallbackStopsThePlayer) {
    BattleBindings::Bind(env);
    env.DoString(R"(
        function GVM_DriveReConnectServer(t, ms) calls[#calls + 1] = 'again' Saroq.GameVideoManager.Instance():Clear() end
    )");
    CSharpCallLuaUtil::Init(env);
    GVBattleDataInfo info;
    info.msgs = {Frame(0, 1022, 1), Frame(100, 1022, 1), Frame(100, 500, 3)};
    Save("cut", info);
    Load("cut");
    ASSERT_TRUE(gvm->IsDrive());
    seen.clear();
    Play(1.0f);
    EXPECT_FALSE(gvm->IsDrive());
    EXPECT_EQ(gvm->Playing(), nullptr);
    EXPECT_EQ(TakeCalls(), "start(true,0) again");
}

TEST_F(Replay, TheNameListKeepsNineteenNamesAndUnsafeNamesTouchNoFile) {
    sSocketData d;
    d._protocallType = 500;
    for (int i = 0; i < 21; ++i) {
        gvm->RecodeGameStateMassage(d);
        gvm->SaveGameStateData("r" + std::to_string(i));
    }
    std::string expect;
    for (int i = 20; i >= 2; --i) expect += "r" + std::to_string(i) + "|";
    EXPECT_EQ(gvm->strCacheData, expect);
    EXPECT_FALSE(fs::exists(File("r0")));
    EXPECT_FALSE(fs::exists(File("r1")));
    EXPECT_TRUE(fs::exists(File("r2")));
    // Saved again: listed once, and its new file stays.
    gvm->RecodeGameStateMassage(d);
    gvm->SaveGameStateData("r2");
    EXPECT_EQ(gvm->strCacheData.rfind("r2|", 0), 0u);
    EXPECT_EQ(gvm->strCacheData.find("|r2|"), std::string::npos);
    EXPECT_TRUE(fs::exists(File("r2")));

    // Substring removal keeps the separators.
    gvm->strCacheData = "b|a|";
    gvm->RemoveOneCacheData("a");
    EXPECT_EQ(gvm->strCacheData, "b||");
    EXPECT_TRUE(gvm->IsContainsGameSesion("b|"));

    // Names from the scripts or the peers stay inside the replay folder.
    Write("inside", "x");
    const std::string outside = (dir / "data") + "/victim.bin";
    std::ofstream(outside) << "keep";
    for (const char* bad : {"../victim", "a/b", "..", "", "x|y", "c:\\d"}) {
        gvm->RecodeGameStateMassage(d);
        gvm->SaveGameStateData(bad);
        TakeCalls();
        Load(bad);
        EXPECT_EQ(TakeCalls(), "start(false,nil)") << bad;
        gvm->RemoveOneCacheData(bad);
    }
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(gvm->Recorder().RecordedCount(), 6u);  // refused saves keep the recording
}

TEST_F(Replay, DamagedOrMissingFilesFailTheLoadAndLeaveTheList) {
    GVBattleDataInfo good;
    good.msgs.push_back(Frame(0, 500, 1, {1}));
    auto zipped = good.ToFileBytes();
    const std::string whole(zipped->begin(), zipped->end());
    const std::string frame = AES::Base64Encode(std::string("\x0B\0\0\0\1\0\0\0\xF4\1\0", 11));
    const std::string shortFrame = AES::Base64Encode(std::string("\x20\0\0\0\1\0\0\0\xF4\1\0", 11));
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), false},
        {"garbage", std::string(300, '\x7B'), false},
        {"empty", "", false},
        {"plain json, other key order and an extra key",
         R"({"roleid":3,"extra":[1,{"a":2}],"msgs":[{"data":")" + frame + R"(","time":0}],"startTime":5})",
         true},
        {"a frame longer than its bytes", R"({"msgs":[{"time":0,"data":")" + shortFrame + R"("}]})", false},
        {"not base64", R"({"msgs":[{"time":0,"data":"@@@"}]})", false},
        {"wrong kind", R"({"roleid":-1})", false},
    };
    for (const Case& c : cases) {
        Write("f", c.bytes);
        gvm->strCacheData = "f|g|";
        TakeCalls();
        Load("f");
        const std::string answer = TakeCalls();
        EXPECT_EQ(answer.rfind(c.loads ? "start(true" : "start(false", 0), 0u) << c.what << ": " << answer;
        EXPECT_EQ(gvm->IsDrive(), c.loads) << c.what;
        EXPECT_EQ(gvm->strCacheData, c.loads ? "f|g|" : "|g|") << c.what;
        EXPECT_EQ(fs::exists(File("f")), c.loads) << c.what;
        if (c.loads) {
            Play(0.0f);
            EXPECT_EQ(seen.back(), "500:1:");
        }
        gvm->Clear();
    }
    // A whole frame whose protocol-buffers body does not decode ends playback with a log line.
    InstallBattleProtoDecoder();
    GVBattleDataInfo bad;
    bad.msgs.push_back(Frame(0, 500, 1, {1}));
    bad.msgs.push_back(Frame(0, 11005, 1, {4, 0, 0xFF, 0xFF, 0xFF, 0xFF}));  // skill reply: 4 bytes of junk
    bad.msgs.push_back(Frame(0, 500, 2, {2}));
    Save("bad", bad);
    Load("bad");
    ASSERT_TRUE(gvm->IsDrive());
    seen.clear();
    Play(0.0f);
    EXPECT_FALSE(gvm->IsDrive());
    EXPECT_EQ(gvm->currentIndex, 0);
    // Without playback the battle socket counts as closed again: the hub drops what was queued.
    EXPECT_TRUE(seen.empty());
    TakeCalls();

    // A listed name whose file is gone.
    gvm->strCacheData = "gone|";
    Load("gone");
    EXPECT_EQ(TakeCalls(), "start(false,nil)");
    EXPECT_EQ(gvm->strCacheData, "|");
    EXPECT_FALSE(gvm->IsDrive());
}

}  // namespace
