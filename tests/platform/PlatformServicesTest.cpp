// Screenshot share, safe area, running platform, debug panel, the other SDK variants and the
// script binding.
#include <filesystem>
#include <fstream>
#include <ostream>

#include "core/TimeEventControl.h"
#include "engine/Screen.h"
#include "kits/debugpanel/DebugPanel.h"
#include "platform/EditorSDK.h"
#include "platform/PlatformBindings.h"
#include "platform/PlatformUtil.h"
#include "platform/VornSDK_IOS.h"
#include "resources/Config.h"
#include "tests/platform/PlatformFixture.h"

namespace platformtest {
namespace {

namespace fs = std::filesystem;

// Covers the platform services around the bridge: sharing a screenshot, the safe area, the running
// platform, the debug panel, the editor and iOS variants, and access from scripts. This fixture
// gives the share tests their own folder and a settled, cleared device, then moves engine frames
// and timers by hand. Sharing depends on that order, since a capture is written at the end of a
// frame and a timer looks for the file afterwards. The other tests set the screen, display, load
// mode or SDK variant directly and read the result back.
class ShareImage : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        root = fs::temp_directory_path() / ("platform_share_" + std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left, so a stale capture
        // cannot be taken for a new one.
        fs::remove_all(root);
        fs::create_directories(root / "persistent");
        Saroq::Config::SetDeviceRoots(root.string(), (root / "persistent").string());
        PlatformManager::Instance();
        // The timer id is static and outlives a single test; a leftover value would look like a
        // wait still in progress.
        PlatformManager::m_shareImagerID = 0;
        device().waitIdle();
        device().clearCalls();
    }
    void TearDown() override {
        // The folder is deleted only after the base fixture has shut down, so nothing loses its
        // files while still running.
        PlatformFixture::TearDown();
        fs::remove_all(root);
    }
    // One frame of real time, with the timers the frame hub would run.
    void Frame(float seconds) {
        // The frame runs before the timers, so a capture written at its end is already on disk
        // when the share timer checks for it in the same call.
        FrameLoop::step(seconds);
        TimeEventControl::Instance()->OnUpdate(seconds);
        device().waitIdle();
    }
    fs::path root;
};

TEST_F(ShareImage, SharesTheCaptureOnceItExists) {
    const std::string path = Saroq::Config::GetScreenShotPath();
    { std::ofstream(path) << "old"; }
    PlatformManager::Instance()->ShareImage();
    // Removing the old file at once is what lets the wait treat "the file exists" as "the new
    // capture is ready"; otherwise the old picture could be shared.
    EXPECT_FALSE(fs::exists(path));             // the old file went first
    PlatformManager::Instance()->ShareImage();  // a second request restarts the wait
    EXPECT_EQ(TimeEventControl::Instance()->PendingCount(), 1u);
    // 0.02 seconds are enough for the file to be written but too short for the wait's timer, so
    // the capture exists while nothing has been shared. The further 0.5 seconds let the timer
    // fire.
    Frame(0.02f);  // the capture is written at the end of the frame
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(device().callsOf("ShareGame").empty());
    Frame(0.5f);
    auto share = device().callsOf("ShareGame");
    ASSERT_EQ(share.size(), 1u);
    EXPECT_EQ(share[0].args, JavaArgs{path});
    // An id of 0 means that no wait is running. It must be reset together with the removal of the
    // timer, which the next check confirms.
    EXPECT_EQ(PlatformManager::m_shareImagerID, 0u);
    EXPECT_EQ(TimeEventControl::Instance()->PendingCount(), 0u);
}

TEST_F(ShareImage, KeepsWaitingWhileTheFileIsNeverWritten) {
    fs::remove_all(root / "persistent");  // the capture cannot be written
    PlatformManager::Instance()->ShareImage();
    // Four rounds make two seconds without a file. The wait has no limit within that time: the
    // timer stays pending and its id stays set.
    for (int round = 0; round < 4; ++round) Frame(0.5f);
    EXPECT_TRUE(device().callsOf("ShareGame").empty());
    EXPECT_EQ(TimeEventControl::Instance()->PendingCount(), 1u);
    EXPECT_NE(PlatformManager::m_shareImagerID, 0u);
}

// W and H are the render size the game sees, dw and dh the display's own size, and shrink the
// inset in display pixels. The expected rectangle is in render pixels, so the inset may need
// scaling.
struct SafeCase {
    const char* name;
    friend void PrintTo(const SafeCase& c, std::ostream* os) { *os << c.name; }
    ScreenOrientation orientation;
    int W, H;
    int32_t shrink, dw, dh;
    Rect expect;
    bool error;
};

class SafeArea : public PlatformFixture, public ::testing::WithParamInterface<SafeCase> {};

TEST_P(SafeArea, AndroidForm) {
    const SafeCase& c = GetParam();
    Screen::setSize(c.W, c.H);
    Screen::setOrientation(c.orientation);
    device().setDisplay(c.dw, c.dh, c.shrink);
    LogCapture cap;
    const Rect r = PlatformUtil::SafeArea();
    EXPECT_FLOAT_EQ(r.x, c.expect.x);
    EXPECT_FLOAT_EQ(r.y, c.expect.y);
    EXPECT_FLOAT_EQ(r.width, c.expect.width);
    EXPECT_FLOAT_EQ(r.height, c.expect.height);
    // Only refused inputs may log an error, and they fall back to the whole screen, so the
    // rectangle alone would not tell a refusal from a display without an inset.
    EXPECT_EQ(cap.count(LogType::Error) > 0, c.error);
}

using O = ScreenOrientation;
// In landscape the inset is taken off both ends: 2340 - 2 * 80 = 2180, starting at 80. At half the
// render size it is halved first, giving 40 at the left and 1170 - 2 * 40 = 1090. An inset of 1170
// on a side of 2340 would leave no width and is refused, as are a negative inset and a display
// side of 0. Portrait ignores the inset.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeArea,
    ::testing::Values(SafeCase{"LandscapeNoInsetIsTheWholeScreen", O::LandscapeLeft, 2340, 1080, 0, 1080,
                               2340, Rect(0, 0, 2340, 1080), false},
                      SafeCase{"LandscapeDropsTheInsetAtBothEnds", O::LandscapeRight, 2340, 1080, 80, 1080,
                               2340, Rect(80, 0, 2180, 1080), false},
                      SafeCase{"LandscapeScaledToARenderSize", O::LandscapeLeft, 1170, 540, 80, 1080, 2340,
                               Rect(40, 0, 1090, 540), false},
                      SafeCase{"PortraitIsTheWholeScreen", O::Portrait, 1080, 2340, 80, 1080, 2340,
                               Rect(0, 0, 1080, 2340), false},
                      SafeCase{"ZeroDisplaySideIsRefused", O::LandscapeLeft, 1280, 720, 10, 0, 2340,
                               Rect(0, 0, 1280, 720), true},
                      SafeCase{"InsetOfHalfTheSideIsRefused", O::LandscapeLeft, 1280, 720, 1170, 1080, 2340,
                               Rect(0, 0, 1280, 720), true},
                      SafeCase{"NegativeInsetIsRefused", O::LandscapeLeft, 1280, 720, -5, 1080, 2340,
                               Rect(0, 0, 1280, 720), true}),
    [](const ::testing::TestParamInfo<SafeCase>& i) { return std::string(i.param.name); });

TEST_F(PlatformFixture, SafeAreaWithoutActivityIsTheWholeScreen) {
    device().setAttached(false);
    LogCapture cap;
    const Rect r = PlatformUtil::SafeArea();
    EXPECT_EQ(r.width, static_cast<float>(Screen::width()));
    EXPECT_EQ(r.height, static_cast<float>(Screen::height()));
    EXPECT_TRUE(cap.contains(LogType::Error, "call android: SafeArea"));
}

TEST_F(PlatformFixture, RunningPlatformFollowsTheLoadMode) {
    // The load mode is shared by the whole process, so it is put back at the end. The checks in
    // between are non-fatal, which lets the restoring line run even if one of them fails.
    const auto old = Saroq::Config::loadType();
    Saroq::Config::setLoadType(Saroq::Config::LoadType::AssetsDataBase);
    EXPECT_EQ(PlatformManager::GetRunningPlatform(), 0);
    Saroq::Config::setLoadType(Saroq::Config::LoadType::Asynch);
    EXPECT_EQ(PlatformManager::GetRunningPlatform(), 2);
    Saroq::Config::setLoadType(old);
}

TEST_F(PlatformFixture, DebugPanelOnlyWhileTheLogIsOnAndOnce) {
    PlatformManager* pm = PlatformManager::Instance();
    const bool was = EngineLog::enabled();
    // Both states are set explicitly because the log switch is global and may have been left
    // either way; the old value is restored last.
    EngineLog::setEnabled(false);
    pm->EnableDebugPanel();
    EXPECT_EQ(pm->sceneObject()->get<DebugPanel>(), nullptr);
    EngineLog::setEnabled(true);
    pm->EnableDebugPanel();
    pm->EnableDebugPanel();
    EXPECT_EQ(pm->sceneObject()->getAll<DebugPanel>().size(), 1u);
    EngineLog::warning("seen by the console");
    EXPECT_EQ(pm->sceneObject()->get<DebugPanel>()->consoleLines().back(), "seen by the console");
    EngineLog::setEnabled(was);
}

TEST_F(PlatformFixture, EditorVariantAnswersItself) {
    PlatformManager* pm = PlatformManager::Instance();
    // Replaces the variant the manager created. The static calls below then go to the editor
    // variant through the same pointer, with no change at the call sites.
    pm->m_baseSdk = std::make_shared<EditorSDK>();
    EXPECT_TRUE(PlatformManager::GetIsInit());
    EXPECT_TRUE(PlatformManager::GetIsLogin());
    EXPECT_EQ(PlatformManager::GetGameShellVersion(), 17);
    pm->m_baseSdk->strToken = "kept";
    ScriptReplies();
    PlatformManager::Logout("");
    PlatformManager::Exit();
    PlatformManager::UpdateApp();
    // The replies are there without pumping, because this variant answers within the call. Codes
    // 6, 5 and 13 belong to Logout, Exit and UpdateApp, and datas is written as null when there is
    // no list.
    EXPECT_EQ(ScriptReplies(), (std::vector<std::string>{R"({"nFunType":6,"nResult":0,"datas":null})",
                                                         R"({"nFunType":5,"nResult":0,"datas":null})",
                                                         R"({"nFunType":13,"nResult":0,"datas":null})"}));
    // The variant's own logout reply runs through the normal reply handling, which clears the
    // token.
    EXPECT_EQ(pm->m_baseSdk->strToken, "");
    EXPECT_EQ(EditorSDK::RechargeCommand(12, 7), "/recharge 1200 7:1");
    // The first value is multiplied by 100, so 12 became 1200 above. Here the product,
    // 214748364700, exceeds 32 bits, so the multiplication must be done in a wider type.
    EXPECT_EQ(EditorSDK::RechargeCommand(2147483647, 1), "/recharge 214748364700 1:1");
    device().waitIdle();
    device().clearCalls();
    PlatformManager::Pay(1, 2, 3, 7, 12, "n", 4);  // to the gate (not connected here), never the device
    EXPECT_TRUE(Methods().empty());
}

// The variant is built on its own, without fixture or device, so these values come from the class
// itself. Init only has to keep its parameter here; the init state is read before it is called.
TEST(PlatformVariants, IosKeepsTheDefaults) {
    VornSDK_IOS ios;
    EXPECT_TRUE(ios.IsMiniGameSign());
    EXPECT_FALSE(ios.IsRunInHarmonyOS());
    EXPECT_EQ(ios.GetWifiState(), 2);
    EXPECT_EQ(ios.GetBatteryState(), 100);
    EXPECT_EQ(ios.GetGameShellVersion(), 0);
    EXPECT_FALSE(ios.IsInitOK());
    ios.Init("p");
    EXPECT_EQ(ios.strInitParameter, "p");
    ios.SetAnncouncement("hello");
    EXPECT_EQ(ios.GetAnnouncement(), "hello");
}

TEST_F(PlatformFixture, ScriptsReachTheBridge) {
    PlatformBindings::Bind(env);
    // Set before a script first touches the manager, since Networktype is read at creation and
    // would otherwise hold another value than the direct call.
    device().setAnswer("GetWifiState", int32_t{7});
    EXPECT_EQ(env.DoStringResult<int>("return PlatformManager.GetWifiState()"), 7);
    EXPECT_EQ(env.DoStringResult<int>("return PlatformManager.Instance().Networktype"), 7);
    EXPECT_EQ(env.DoStringResult<int>("return PlatformManager.CurrentPType"), 1);
    // Scripts read IsLoginOk as a property without parentheses, while C++ calls it as a method.
    // The reply that follows has no datas, which is enough to raise the flag.
    EXPECT_FALSE(env.DoStringResult<bool>("return PlatformManager.Instance().CurrentSDK.IsLoginOk"));
    env.DoString(R"(PlatformManager.Instance():GetMassageFromSDK('{"nFunType":2,"nResult":0}'))");
    EXPECT_TRUE(env.DoStringResult<bool>("return PlatformManager.Instance().CurrentSDK.IsLoginOk"));
    // The default model name is not ASCII, so this also checks that UTF-8 text passes through the
    // script binding unchanged.
    EXPECT_EQ(env.DoStringResult<std::string>("return PlatformManager.Instance().strPhoneModel"), "未知设备");
}

}  // namespace
}  // namespace platformtest
