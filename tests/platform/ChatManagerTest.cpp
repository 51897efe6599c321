// Chat through the IM service stand-in: init and login, rooms, sending and receiving (with the
// history the service keeps), malformed messages from peers, voice messages and their files,
// playback, logout, and the texts and codes the scripts get.
#include <filesystem>
#include <ostream>

#include "engine/EngineLog.h"
#include "platform/ChatManager.h"
#include "platform/PlatformBindings.h"
#include "sdk/VoiceService.h"
#include "tests/platform/ChatFixture.h"

namespace platformtest {
namespace {

using Saroq::ChatManager;

// Drives the chat manager together with the IM service under it. A test calls the manager, or lets
// a peer act on the service, then Frame() delivers the waiting callbacks and Heard() drains what
// the scripts were told. Return values and the "code" line of a direct call are there at once,
// while the "msg" lines of service callbacks need a frame, so the place of Frame() and Heard() in
// a test is part of what it checks. Both objects are reached through singletons, and the fixture
// resets the engine around each test.
class ChatManagerTest : public ChatFixture {
protected:
    ChatManager& chat() { return *ChatManager::Instance(); }
    ImService& im() { return ImService::instance(); }
    // Initialised, logged in as "u1", in room "r1"; what the scripts heard so far is dropped.
    void LoggedIn() {
        chat().InitChatSDK("key", "secret", "api");
        // A failed ASSERT leaves only this helper, not the calling test, which then carries on
        // without a login.
        ASSERT_TRUE(chat().Login("u1", "pw", "tok"));
        ASSERT_TRUE(chat().JoinChatRoom("r1") == false);  // not logged in until the callback
        Frame();
        ASSERT_TRUE(chat().JoinChatRoom("r1"));
        // Delivers the join's own callback now, so that it does not turn up in the first Heard()
        // of the test.
        Frame();
        Heard();
    }
    // Builds a message that the service accepts as it stands. Kind 1 reaches the scripts as TXT, 2
    // as CustomMesssage and 5 as Voice; chat type 2 addresses a room and 1 a user. Sound is filled
    // in for kind 5 alone, so changing the kind afterwards leaves a voice message without any.
    ImMessage Peer(int32_t kind, int32_t type, std::string receiver, std::string text = "hi") {
        ImMessage m;
        m.kind = kind;
        m.chatType = type;
        m.sender = "peer";
        m.receiver = std::move(receiver);
        m.text = std::move(text);
        if (kind == 5) m.audio = "RIFFvoice";
        return m;
    }
};

TEST_F(ChatManagerTest, InitAndLoginFollowTheServiceAndTheLoginCallback) {
    EXPECT_FALSE(chat().Login("u1", "pw", "tok"));  // no app key: no init, no login
    EXPECT_FALSE(chat().isInit);
    EXPECT_TRUE(im().calls().empty());
    EXPECT_EQ(chat().errorLst.size(), 38u);

    // Capturing starts before the init, so the log check at the end covers the whole login.
    LogCapture cap;
    chat().InitChatSDK("key", "secret", "api");
    EXPECT_TRUE(chat().isInit);
    // An empty user is refused without a code: the single "code 0" heard below belongs to the
    // login after it.
    EXPECT_FALSE(chat().Login("", "pw", "tok"));
    EXPECT_TRUE(chat().Login("u1", "pw", "secret-token"));
    EXPECT_EQ(Heard(), (Lines{"code 0"}));
    EXPECT_FALSE(chat().isLogin);
    Frame();
    EXPECT_EQ(Heard(), (Lines{"msg OnLogin|Success|u1"}));
    EXPECT_TRUE(chat().isLogin);
    EXPECT_EQ(chat().strChatID, "u1");
    const size_t calls = im().calls().size();
    EXPECT_TRUE(chat().Login("u1", "pw", "tok"));  // already: the service is not asked
    EXPECT_EQ(im().calls().size(), calls);
    for (const auto& e : cap.entries()) EXPECT_EQ(e.text.find("secret-token"), std::string::npos);
}

TEST_F(ChatManagerTest, AFailingLoginIsReportedAndLeavesTheUserOut) {
    chat().InitChatSDK("key", "secret", "");
    im().setResult("login", 15);
    EXPECT_FALSE(chat().Login("u1", "bad", ""));
    Frame();
    EXPECT_EQ(Heard(), (Lines{"code 15"}));
    EXPECT_FALSE(chat().isLogin);
    im().setResult("init", 50);
    // Cleared by hand so that InitChat() has to start again and meets the failing init result set
    // above.
    ChatManager::Instance()->isInit = false;
    EXPECT_FALSE(chat().InitChat());
}

TEST_F(ChatManagerTest, SentMessagesReachTheHistoryAndPeersMessagesReachTheScripts) {
    LoggedIn();
    uint64_t id = 0;
    ASSERT_TRUE(chat().SendTextMessage("r1", 2, "hello | all", "", id));
    uint64_t custom = 0;
    ASSERT_TRUE(chat().SendCustomMessage("r1", 2, std::string("\x01\x02", 2), custom));
    Frame();
    // Both codes come first because they are reported inside the send calls; the two status
    // messages wait for the frame and carry the ids handed out by the sends.
    EXPECT_EQ(Heard(), (Lines{"code 0", "code 0", "msg OnSendMessageStatus|" + std::to_string(id),
                              "msg OnSendMessageStatus|" + std::to_string(custom)}));
    ASSERT_TRUE(im().peerSend(Peer(1, 2, "r1", "yo")));
    ASSERT_TRUE(im().peerSend(Peer(2, 1, "u1")));
    // The service takes this message, so the call answers true, yet no line for it may appear
    // below.
    ASSERT_TRUE(im().peerSend(Peer(1, 1, "someone-else")));  // not for us
    im().peerJoin("r1", "peer2");
    Frame();
    const auto& room = im().history("r1");
    // Three entries: the sent text, the custom message and the peer's "yo", in the order they were
    // sent.
    ASSERT_EQ(room.size(), 3u);
    EXPECT_EQ(room[0].text, "hello | all");
    EXPECT_EQ(room[2].text, "yo");
    // A private message is filed under the other party's name, not under the receiver "u1".
    EXPECT_EQ(im().history("peer").size(), 1u);
    const std::string yo = std::to_string(room[2].requestId);
    const std::string priv = std::to_string(im().history("peer")[0].requestId);
    // The scripts get the kind, the sender and the request id of a message, but not its text.
    EXPECT_EQ(Heard(),
              (Lines{"msg OnRecvMessage|TXT|peer|" + yo, "msg OnRecvMessage|CustomMesssage|peer|" + priv,
                     "msg OnUserJoinChatRoom|r1|peer2"}));
    // The room is given up during the call, not in the callback: the second leave already fails
    // with code 47 before OnLeaveRoom arrives.
    ASSERT_TRUE(chat().LeaveChatRoom("r1"));
    EXPECT_FALSE(chat().LeaveChatRoom("r1"));
    Frame();
    EXPECT_EQ(Heard(), (Lines{"code 0", "code 47", "msg OnLeaveRoom|Success|r1"}));
}

struct SendCase {
    const char* name;
    // Lets a failing case print its short name instead of the raw bytes of the struct.
    friend void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }
    std::string receiver;
    int32_t type;
    std::string text;
    int32_t code;
};

// Adds only the parameter interface, because ChatManagerTest already brings in ::testing::Test and
// a second copy of that base would be ambiguous.
class ChatSendRefused : public ChatManagerTest, public ::testing::WithParamInterface<SendCase> {};

// The code is the only line even after a frame, so a refused send gets no later status message and
// leaves nothing in the history.
TEST_P(ChatSendRefused, AnswersFalseAndReportsTheCode) {
    LoggedIn();
    const SendCase& c = GetParam();
    uint64_t id = 0;
    EXPECT_FALSE(chat().SendTextMessage(c.receiver, c.type, c.text, "", id));
    Frame();
    EXPECT_EQ(Heard(), (Lines{"code " + std::to_string(c.code)}));
    EXPECT_TRUE(im().history(c.receiver).empty());
}

// The long text is one byte over the service's limit, and the bytes ff and fe occur nowhere in
// valid UTF-8. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatSendRefused,
    ::testing::Values(SendCase{"room_not_joined", "r2", 2, "hi", ImCode::NotJoinRoom},
                      SendCase{"unknown_chat_type", "r1", 0, "hi", ImCode::InvalidChatType},
                      SendCase{"empty_receiver", "", 1, "hi", ImCode::ReceiverEmpty},
                      SendCase{"receiver_too_long", std::string(65, 'u'), 1, "hi", ImCode::ReceiverTooLong},
                      SendCase{"text_too_long", "r1", 2, std::string(ImService::kMaxTextBytes + 1, 'x'),
                               ImCode::MessageTooLong},
                      SendCase{"not_utf8", "r1", 2, "\xff\xfe", ImCode::ParamInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

struct Malformed {
    const char* name;
    friend void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }
    // Changes a message that was valid until then, so the refusal can be traced to this change.
    std::function<void(ImMessage&)> spoil;
};

class ChatPeerMalformed : public ChatManagerTest, public ::testing::WithParamInterface<Malformed> {};

// The drop counter shows that the service itself turned the message away; the empty voice table
// matters for the cases that set kind 5.
TEST_P(ChatPeerMalformed, IsDroppedAndNeverReachesTheScripts) {
    LoggedIn();
    ImMessage m = Peer(1, 2, "r1");
    GetParam().spoil(m);
    EXPECT_FALSE(im().peerSend(m));
    Frame();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(im().droppedMessages(), 1u);
    EXPECT_TRUE(im().history("r1").empty());
    EXPECT_TRUE(chat().dicVoice.empty());
}

// The byte c3 opens a two-byte UTF-8 sequence that never gets its second byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatPeerMalformed,
    ::testing::Values(Malformed{"no_sender", [](ImMessage& m) { m.sender.clear(); }},
                      Malformed{"sender_too_long", [](ImMessage& m) { m.sender = std::string(65, 's'); }},
                      Malformed{"sender_with_a_line_break", [](ImMessage& m) { m.sender = "pe\ner"; }},
                      Malformed{"text_too_long", [](ImMessage& m) { m.text = std::string(1025, 't'); }},
                      Malformed{"text_not_utf8", [](ImMessage& m) { m.text = "\xc3"; }},
                      Malformed{"unknown_kind", [](ImMessage& m) { m.kind = 9; }},
                      Malformed{"unknown_chat_type", [](ImMessage& m) { m.chatType = 3; }},
                      Malformed{"voice_without_audio", [](ImMessage& m) { m.kind = 5; }},
                      Malformed{"parameter_too_long",
                                [](ImMessage& m) {
                                    // Kind and sound are made valid first, leaving the
                                    // 257-character parameter as the one thing wrong.
                                    m.kind = 5;
                                    m.audio = "a";
                                    m.param = std::string(257, '1');
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatManagerTest, AReceivedVoiceMessageIsDownloadedUnderTheVoiceFolder) {
    LoggedIn();
    struct Row {
        std::string param;
        bool mapped;
    };
    // The parameter is the sender's own number for the recording. Only a positive decimal that
    // fits is mapped to the request id: the row of twenty nines exceeds the largest 64-bit value,
    // about 1.8e19. The sound is downloaded in every row, mapped or not.
    for (Row r : {Row{"12345", true}, Row{"0", false}, Row{"abc", false}, Row{"-5", false},
                  Row{"99999999999999999999", false}, Row{"", false}}) {
        // Without this the entry from the "12345" row would still be there and spoil the lookups
        // of the later rows.
        chat().localAndServerID.clear();
        ImMessage m = Peer(5, 2, "r1");
        m.param = r.param;
        ASSERT_TRUE(im().peerSend(m));
        Frame();
        const uint64_t id = im().history("r1").back().requestId;
        EXPECT_EQ(Heard(), (Lines{"code 0", "code 0", "msg OnRecvMessage|Voice|peer|" + std::to_string(id)}));
        std::string path;
        ASSERT_TRUE(chat().TryGetVoicePath(id, path));
        const std::string folder = DevicePaths::temporaryCache() + "/chat_voice/";
        ASSERT_EQ(path.rfind(folder, 0), 0u) << path;
        EXPECT_EQ(path.size(), folder.size() + 36 + 4);  // a GUID + ".wav"
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(chat().OnGetServerID(12345), r.mapped ? id : 0u) << r.param;
        EXPECT_EQ(chat().localAndServerID.size(), r.mapped ? 1u : 0u) << r.param;
    }
    // The parameter "7" could be mapped, but after a failed download neither the voice path nor
    // the number may be recorded. The message itself still stands in the history.
    im().setResult("download", ImCode::PTT_DownloadFail);
    ImMessage m = Peer(5, 2, "r1");
    m.param = "7";
    ASSERT_TRUE(im().peerSend(m));
    Frame();
    EXPECT_EQ(Heard()[0], "code 2002");
    EXPECT_FALSE(chat().IsHaveVoiceKey(im().history("r1").back().requestId));
    EXPECT_EQ(chat().OnGetServerID(7), 0u);
}

TEST_F(ChatManagerTest, PlayingAVoiceMessageUsesTheCachedFileOrDownloadsItOnce) {
    LoggedIn();
    im().setResult("download", ImCode::PTT_DownloadFail);  // so the message stays uncached
    ASSERT_TRUE(im().peerSend(Peer(5, 2, "r1")));
    Frame();
    // Drops the lines of the failed download, so the empty check after StartPlayAudio() speaks for
    // the playback alone.
    Heard();
    im().setResult("download", 0);
    const uint64_t id = im().history("r1").back().requestId;
    EXPECT_EQ(chat().StartPlayAudio(id), 0);  // downloaded now: no report
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(chat().IsHaveVoiceKey(id));
    EXPECT_TRUE(im().playing());
    Frame();
    std::string path;
    chat().TryGetVoicePath(id, path);
    EXPECT_EQ(Heard(), (Lines{"msg OnPlayCompletion|Success|" + path}));
    EXPECT_EQ(chat().StartPlayAudio(id), 0);  // cached: reported twice
    EXPECT_EQ(Heard(), (Lines{"code 0", "code 0"}));
    chat().StopPlayAudio();
    EXPECT_EQ(Heard(), (Lines{"code 0"}));
    Frame();
    EXPECT_TRUE(Heard().empty());                                        // stopped before it completed
    // An id without a message also answers with the download failure, reports it twice and leaves
    // no entry behind.
    EXPECT_EQ(chat().StartPlayAudio(987654), ImCode::PTT_DownloadFail);  // unknown message
    EXPECT_EQ(Heard(), (Lines{"code 2002", "code 2002"}));
    EXPECT_FALSE(chat().IsHaveVoiceKey(987654));
}

TEST_F(ChatManagerTest, TheSendersOwnRecordingPlaysWithoutADownload) {
    LoggedIn();
    uint64_t id = 0;
    // This only starts the recording and hands out the id. StopAudioMessage() ends it and sends it
    // with "4242" as the parameter, so a second stop finds no recording and answers 2016.
    ASSERT_TRUE(chat().SendAudioMessage("r1", 2, id));
    EXPECT_EQ(chat().StopAudioMessage("4242"), 0);
    EXPECT_EQ(chat().StopAudioMessage("4242"), ImCode::PTT_NotStartRecord);
    Frame();
    EXPECT_EQ(Heard(), (Lines{"code 0", "code 2016", "msg OnSendAudioMessageStatus|" + std::to_string(id)}));
    std::string path;
    ASSERT_TRUE(chat().TryGetVoicePath(id, path));
    EXPECT_EQ(im().history("r1").back().param, "4242");
    // Checked before and again after playing: the file is known under the message id from the
    // sending on, so neither step needs the service's copy.
    for (const auto& c : im().calls()) EXPECT_NE(c, "download");
    EXPECT_EQ(chat().StartPlayAudio(id), 0);
    for (const auto& c : im().calls()) EXPECT_NE(c, "download");
    ASSERT_TRUE(chat().SendAudioMessage("r1", 2, id));
    // Cancelling ends the recording, so the stop that follows has nothing to send.
    chat().CancleAudioMessage();
    EXPECT_EQ(chat().StopAudioMessage(""), ImCode::PTT_NotStartRecord);
}

TEST_F(ChatManagerTest, LogoutForgetsTheVoiceMemoryWithoutFeedingItself) {
    LoggedIn();
    // Both tables are filled by hand so that their being empty at the end proves something.
    chat().AddVoiceDic(5, "x.wav");
    chat().OnSetServerID("9", 5);
    chat().LoginOut();
    Frame();
    // The second frame would bring out another OnLogout if the reset inside the callback had set
    // off a new round.
    Frame();
    // The logout, then the callback's own reset asks once more and hears "not logged in".
    EXPECT_EQ(Heard(), (Lines{"code 0", "code 2", "msg OnLogout"}));
    EXPECT_TRUE(chat().dicVoice.empty());
    EXPECT_TRUE(chat().localAndServerID.empty());
    EXPECT_FALSE(im().loggedIn());
}

TEST_F(ChatManagerTest, TextsCodesAndLookupsForTheScripts) {
    // An empty part keeps its place between the separators, so the scripts can split the line by
    // position.
    chat().ReceiveMsgToLua({"a", "", "c"});
    EXPECT_EQ(Heard(), (Lines{"msg a||c"}));
    ASSERT_NE(chat().OnGetErrorMsg(2014), nullptr);
    EXPECT_EQ(*chat().OnGetErrorMsg(2014), "未开始播放");
    EXPECT_EQ(*chat().OnGetErrorMsg(2015), "主动取消播放");
    EXPECT_EQ(chat().OnGetErrorMsg(0), nullptr);
    EXPECT_EQ(ChatManager::CodeName(2031), "PTT_ShortConnectionMode");
    EXPECT_EQ(ChatManager::CodeName(10000), "Fail");
    // A code without a name comes back as its number, just as the unknown microphone status 7 does
    // below.
    EXPECT_EQ(ChatManager::CodeName(67), "67");
    chat().OnGetMicrophoneStatus(2);
    chat().OnGetMicrophoneStatus(7);
    chat().OnGetRoomMemberCount(0, "r1", 12);
    EXPECT_EQ(Heard(), (Lines{"msg OnGetMicrophoneStatus|STATUS_MUTE", "msg OnGetMicrophoneStatus|7",
                              "msg OnGetRoomMemberCount|Success|r1|12"}));
    std::string path;
    EXPECT_FALSE(chat().TryGetVoicePath(3, path));
    EXPECT_EQ(path, "");
    // Each call makes a new path, so one recording does not overwrite another.
    EXPECT_NE(chat().GetVoicePath(), chat().GetVoicePath());
    std::string text = "a badword here";
    // The text is changed in place: the seven letters of the word become seven asterisks, and the
    // return value 1 is the level found.
    EXPECT_EQ(chat().GetFilterText(text), 1);
    EXPECT_EQ(text, "a ******* here");
}

TEST_F(ChatManagerTest, PausedDeliveryHoldsMessagesUntilResumed) {
    LoggedIn();
    chat().OnPause(true);
    // The service accepts the message while delivery is paused; it is held back, not lost, and
    // arrives once after OnResume().
    ASSERT_TRUE(im().peerSend(Peer(1, 2, "r1")));
    Frame();
    EXPECT_TRUE(Heard().empty());
    chat().OnResume();
    Frame();
    EXPECT_EQ(Heard().size(), 1u);
}

TEST_F(ChatManagerTest, UserInfoIsWrittenAsJsonWhateverTheNames) {
    LoggedIn();
    // The quote and the single backslash must each come out escaped. The area's id is passed
    // before its name, while the JSON lists the name first.
    chat().SetUserInfo("a\"b", 3, 1, "s1", "Zone \\ 1");
    EXPECT_EQ(
        im().userInfo(),
        R"({"nickname":"a\"b","level":3,"vip_level":1,"server_area":"Zone \\ 1","server_area_id":"s1"})");
}

}  // namespace
}  // namespace platformtest

namespace platformtest {
namespace {

// Starts from the plain fixture, so the script has to do the init and login itself.
class ChatBindingsTest : public ChatFixture {};

TEST_F(ChatBindingsTest, ScriptsDriveChatAndVoiceWithOutArgumentsAsExtraResults) {
    PlatformBindings::Bind(env);
    env.DoString(R"(
        local C = Saroq.ChatManager.Instance()
        C:InitChatSDK('key', 'secret', '')
        assert(C:Login('u1', 'pw', 'tok') and not C.isLogin)
    )");
    // Delivers the login callback between the two scripts; the first still sees isLogin false, the
    // second needs it true to join the room.
    Frame();
    // Each script is a chunk of its own, so the local C is fetched again. Out arguments follow the
    // return value: SendTextMessage gives ok and id, GetFilterText the level and the changed text.
    env.DoString(R"(
        local C = Saroq.ChatManager.Instance()
        assert(C.isLogin and C.strChatID == 'u1')
        assert(C:JoinChatRoom('r1'))
        local ok, id = C:SendTextMessage('r1', 2, 'hello', '')
        assert(ok and id > 1000, tostring(id))
        sentId = id
        local bad, none = C:SendTextMessage('r9', 2, 'hello', '')
        assert(not bad)
        local level, text = C:GetFilterText('a badword')
        assert(level == 1 and text == 'a *******', tostring(level) .. ' ' .. tostring(text))
        local found, path = C:TryGetVoicePath(5)
        assert(not found and path == '')
        assert(C:OnGetErrorMsg(2014) == '未开始播放' and C:OnGetErrorMsg(0) == nil)
        local V = Saroq.VoiceTalkManager.Instance()
        assert(not V:SpeakToChannel('c1'))
        V:InitTalkSDK('key', 's', '')
    )");
    // Lets the voice init finish before the next script asks for its state and joins a channel.
    Frame();
    // Calls SetServerRegion in both its forms, with a number and a string and with a table of
    // strings.
    env.DoString(R"(
        local V = Saroq.VoiceTalkManager.Instance()
        assert(V:GetInitState())
        assert(V:JoinChannelSingleMode('u1', 'c1', 3, false))
        V:SetServerRegion(0, 'x')
        V:SetServerRegion({'a', 'b'})
    )");
    // One entry: the greeting to "r1" was stored once, and the refused send to "r9" did not end up
    // here.
    EXPECT_EQ(ImService::instance().history("r1").size(), 1u);
    EXPECT_EQ(VoiceService::instance().channels().count("c1"), 1u);
}

}  // namespace
}  // namespace platformtest
