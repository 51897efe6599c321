// The chat and voice-channel operations of the script API on the chat and voice managers, over the
// platform's service stand-ins.
#include "core/CSharpCallLuaUtil.h"
#include "engine/FrameLoop.h"
#include "platform/ChatManager.h"
#include "platform/VoiceTalkManager.h"
#include "sdk/ImService.h"
#include "sdk/VoiceService.h"
#include "tests/lua_api/ScriptApiFixture.h"

namespace scriptapi {
namespace {

class ChatApi : public ScriptApiTest {
protected:
    void SetUp() override {
        ScriptApiTest::SetUp();
        // The managers report to the scripts; these swallow the reports.
        Run(R"(
            ChatManager_OnEventMsg = function() end
            ChatManager_OnErrorCodeMsg = function() end
            VoiceTalkManager_OnEvent = function() end
            VoiceTalkManager_OnMemberChange = function() end)");
        CSharpCallLuaUtil::Init(*env);
    }
    void TearDown() override {
        CSharpCallLuaUtil::ClearFuncation();
        ScriptApiTest::TearDown();
    }
    // One frame of 20 ms, the step on which pending confirmations are delivered.
    static void Frame() { FrameLoop::step(0.02f); }
};

TEST_F(ChatApi, VoiceChannelsThroughTheVoiceManager) {
    EXPECT_EQ(Cases(R"lua({
        {"U.VoiceTalkManager_SetCallBack()"},
        {"U.VoiceTalkManager_GetInitState()", false},
        {"U.VoiceTalkManager_JoinChannelMultiMode('u1', 'c2', false)", false},  -- not initialised
        {"U.VoiceTalkManager_InitTalkSDK('key', 'secret', 'api')"},
        {"U.VoiceTalkManager_GetInitState()", false},  -- asked, not yet confirmed
    })lua"),
              "");
    // Delivers the confirmation of InitTalkSDK; without it GetInitState would still answer false
    // and the joins below would be refused.
    Frame();
    // Speaking needs a joined channel: c9 was not joined and is refused, while c2 was joined one
    // case earlier.
    EXPECT_EQ(Cases(R"lua({
        {"U.VoiceTalkManager_GetInitState()", true},
        {"U.VoiceTalkManager_JoinChannelSingleMode('u1', 'c1', 3, false)", true},
        {"U.VoiceTalkManager_JoinChannelMultiMode('u1', 'c2', false)", true},
        {"U.VoiceTalkManager_SpeakToChannel('c9')", false},
        {"U.VoiceTalkManager_SpeakToChannel('c2')", true},
        {"U.VoiceTalkManager_SetOtherMicMute('u2', true)", true},
    })lua"),
              "");
    EXPECT_EQ(VoiceService::instance().speakingTo(), "c2");
    EXPECT_EQ(VoiceService::instance().mutedMics(), (std::set<std::string>{"u2"}));
    // Setters without an answer are followed by their getter where there is one. For the music
    // volume 40 is taken and 140 refused. Leaving needs a channel name, so the empty one answers
    // false; c1 is left by name and c2 by LeaveChannelAll, which has to come before UnInit.
    EXPECT_EQ(Cases(R"lua({
        {"U.VoiceTalkManager_SetWhiteUserList('c2', 'u2|u3')", true},
        {"U.VoiceTalkManager_SetMicrophoneMute(true)"},
        {"U.VoiceTalkManager_GetMicrophoneMute()", true},
        {"U.VoiceTalkManager_SetSpeakerMute(true)"},
        {"U.VoiceTalkManager_GetSpeakerMute()", true},
        {"U.VoiceTalkManager_SetOtherSpeakerMute('u2', true)", true},
        {"U.VoiceTalkManager_SetListenOtherVoice('u2', false)", true},
        {"U.VoiceTalkManager_SetVolume(80)"},
        {"U.VoiceTalkManager_SetBackgroundMusicVolume(40)", true},
        {"U.VoiceTalkManager_SetBackgroundMusicVolume(140)", false},
        {"U.VoiceTalkManager_SetUseMobileNetworkEnabled(true)"},
        {"U.VoiceTalkManager_GetUseMobileNetworkEnabled()", true},
        {"U.VoiceTalkManager_SetAutoSendStatus(true)"},
        {"U.VoiceTalkManager_SetVadCallbackEnabled(true)", true},
        {"U.VoiceTalkManager_SetOutputToSpeaker(true)", true},
        {"U.VoiceTalkManager_SetHeadsetMonitorOn(true, false)", true},
        {"U.VoiceTalkManager_PauseChannel()", true},
        {"U.VoiceTalkManager_ResumeChannel()", true},
        {"U.VoiceTalkManager_GetChannelUserList('c2', 10, true)", true},
        {"U.VoiceTalkManager_SetServerRegion(2, 'ext')"},
        {"U.VoiceTalkManager_LeaveChannelMultiMode('')", false},
        {"U.VoiceTalkManager_LeaveChannelMultiMode('c1')", true},
        {"U.VoiceTalkManager_LeaveChannelAll()", true},
        {"U.VoiceTalkManager_SetVolume({})", err = "bad argument #1"},
        {"U.VoiceTalkManager_UnInit()"},
    })lua"),
              "");
    EXPECT_TRUE(VoiceService::instance().channels().empty());
}

TEST_F(ChatApi, ChatLoginRoomsAndVoiceMessages) {
    // The keys have to be set before a login is accepted, and an accepted login is not yet enough
    // to join a room.
    EXPECT_EQ(Cases(R"lua({
        {"U.ChatManager_Login('u1', 'pw', 'tok')", false},  -- no keys yet
        {"U.ChatManager_InitChatSDK('key', 'secret', 'api')"},
        {"U.ChatManager_Login('u1', 'pw', 'tok')", true},
        {"U.ChatManager_JoinChatRoom('r1')", false},  -- the login is confirmed on a later frame
    })lua"),
              "");
    Frame();
    // The message id is stored without "local", which makes it a global that later tables and the
    // native lookups can still read. It has to be a Lua integer, since a float cannot hold every
    // whole number above 2^53.
    EXPECT_EQ(Cases(R"lua({
        {"U.ChatManager_JoinChatRoom('r1')", true},
        {"U.ChatManager_SetUserInfo('Arden', 12, 3, 's1', 'North')"},
        {"id = U.ChatManager_SendAudioMessage('r1', 2, 0) return math.type(id) == 'integer' and id ~= 0", true},
        {"U.ChatManager_StopAudioMessage('4242')", 0},
    })lua"),
              "");
    Frame();
    // The id the scripts got is the one the chat manager keeps the recording under.
    std::string path;
    EXPECT_TRUE(Saroq::ChatManager::Instance()->TryGetVoicePath(Get<uint64_t>("id"), path));
    EXPECT_EQ(Cases(R"lua({
        {"U.ChatManager_StartPlayAudio(id)", 0},
        {"U.ChatManager_StopPlayAudio()"},
        {"U.ChatManager_OnPause(true)"},
        {"U.ChatManager_OnResume()"},
        {"U.ChatManager_CancleAudioMessage()"},
        {"U.ChatManager_LeaveChatRoom('r1')", true},
        {"U.ChatManager_SendAudioMessage('r1', 'two', 0)", err = "bad argument #2"},
    })lua"),
              "");
    // The script's id outlives the logout, so the failing lookup at the end means that the manager
    // dropped its entry, not that the number was lost.
    Run("U.ChatManager_LoginOut()");
    Frame();
    Frame();
    // The logout's reset forgets the voice messages.
    EXPECT_FALSE(Saroq::ChatManager::Instance()->TryGetVoicePath(Get<uint64_t>("id"), path));
}

// The third argument is the starting id. A refused send hands it back, here 77, whereas the
// accepted send in the test above began at 0 and answered a new id. A script can thus tell a
// refusal by getting its own number back.
TEST_F(ChatApi, ARefusedVoiceMessageAnswersTheIdAsTheManagerLeftIt) {
    // Not logged in: the service refuses and leaves the starting id alone.
    EXPECT_EQ(Cases(R"lua({ {"U.ChatManager_SendAudioMessage('r1', 2, 77)", 77} })lua"), "");
}

}  // namespace
}  // namespace scriptapi
