// Voice channels through the voice service stand-in: initialisation confirmed by the service's
// event, gated operations before it, joining, speaking, leaving and muting, the event and member
// texts the scripts get, malformed event texts, and shutting down.
#include <ostream>

#include "engine/EngineLog.h"
#include "platform/VoiceTalkManager.h"
#include "tests/platform/ChatFixture.h"

namespace platformtest {
namespace {

using Saroq::VoiceTalkManager;

class VoiceTalkTest : public ChatFixture {
protected:
    VoiceTalkManager& voice() { return *VoiceTalkManager::Instance(); }
    VoiceService& svc() { return VoiceService::instance(); }
    void Ready() {
        // This only asks for initialisation; the frame that follows delivers the confirming event.
        // A failed assertion in this helper returns from the helper alone and does not end the
        // calling test.
        voice().InitTalkSDK("key", "secret", "api");
        Frame();
        ASSERT_TRUE(voice().GetInitState());
        // Throws away the initialisation event, so a test's later Heard() holds only what the test
        // itself caused.
        Heard();
    }
    size_t CallCount(const std::string& op) {
        size_t n = 0;
        // Adds 1 for each recorded operation whose whole name matches; a name that merely begins
        // with the text does not count.
        for (const auto& c : svc().calls()) n += c == op;
        return n;
    }
};

TEST_F(VoiceTalkTest, InitialisationIsConfirmedByTheServicesFirstEvent) {
    voice();  // creation registers the object's name with the service
    EXPECT_EQ(svc().calls(), (std::vector<std::string>{"prepare", "setCallbackTarget"}));
    EXPECT_FALSE(voice().GetInitState());
    LogCapture cap;
    // Without a key the request ends in the manager with a log entry and never reaches the
    // service, as the zero count below shows.
    EXPECT_FALSE(voice().InitTalk());  // no app key
    ASSERT_FALSE(cap.entries().empty());
    EXPECT_EQ(cap.entries()[0].text, "暂未初始化数据APP数据：");
    EXPECT_EQ(CallCount("init"), 0u);

    voice().InitTalkSDK("key", "secret", "api");
    EXPECT_FALSE(voice().GetInitState());  // asked, not yet confirmed
    Frame();
    EXPECT_TRUE(voice().GetInitState());
    EXPECT_EQ(Heard(), (Lines{"event 0,0,,"}));
    EXPECT_TRUE(voice().InitTalk());
    // Still one: the second InitTalk answers from the confirmed state and does not ask the service
    // again.
    EXPECT_EQ(CallCount("init"), 1u);
}

TEST_F(VoiceTalkTest, ANameThatIsNotPreparedGetsNoEvents) {
    // Has to be set before voice() is first called, since creating the manager is what prepares
    // and registers its name. With no callback target registered, the confirming event has nowhere
    // to arrive and the state stays false.
    svc().setPrepareFails(true);
    voice().InitTalkSDK("key", "secret", "api");
    Frame();
    EXPECT_FALSE(voice().GetInitState());
    EXPECT_EQ(CallCount("setCallbackTarget"), 0u);
}

TEST_F(VoiceTalkTest, GatedCallsBeforeInitialisationOnlyAskForItAgain) {
    // Sets the key directly because InitTalkSDK would add an init request of its own and spoil the
    // count.
    voice().strAppKey = "key";
    svc().setInitEvent("");  // the service never confirms
    EXPECT_FALSE(voice().JoinChannelSingleMode("u1", "c1", 1, false));
    EXPECT_FALSE(voice().SpeakToChannel("c1"));
    EXPECT_FALSE(voice().GetMicrophoneMute());
    voice().SetToken("tok");
    // One request for each of the four gated calls; an unanswered request does not hold back the
    // next one.
    EXPECT_EQ(CallCount("init"), 4u);
    EXPECT_EQ(CallCount("joinSingle") + CallCount("speakTo") + CallCount("setToken"), 0u);
    EXPECT_FALSE(svc().hasToken());
}

TEST_F(VoiceTalkTest, JoinSpeakMuteAndLeaveThroughTheService) {
    Ready();
    EXPECT_TRUE(voice().JoinChannelSingleMode("u1", "c1", 3, false));
    EXPECT_EQ(svc().joinedRole(), 1);  // the manager's role, not the argument
    EXPECT_TRUE(voice().JoinChannelMultiMode("u1", "c2", false));
    // An empty channel name is refused before the service is asked. The count is taken before the
    // next call because "c9", a channel that was not joined, does go on to the service and is
    // refused there.
    EXPECT_FALSE(voice().SpeakToChannel(""));
    EXPECT_EQ(CallCount("speakTo"), 0u);
    EXPECT_FALSE(voice().SpeakToChannel("c9"));
    EXPECT_TRUE(voice().SpeakToChannel("c2"));
    EXPECT_EQ(svc().speakingTo(), "c2");
    voice().SetMicrophoneMute(true);
    EXPECT_TRUE(voice().GetMicrophoneMute());
    EXPECT_FALSE(voice().GetSpeakerMute());
    EXPECT_TRUE(voice().SetOtherMicMute("u2", true));
    EXPECT_EQ(svc().mutedMics(), (std::set<std::string>{"u2"}));
    // The voice volume is limited to its top value, so 250 becomes 100, whereas the background
    // music volume refuses 140 and returns false. Callers have to check the result only for the
    // latter.
    voice().SetVolume(250);
    EXPECT_EQ(voice().GetVolume(), 100);
    EXPECT_TRUE(voice().SetBackgroundMusicVolume(40));
    EXPECT_FALSE(voice().SetBackgroundMusicVolume(140));
    svc().peerJoin("c2", "u2");
    EXPECT_FALSE(voice().LeaveChannelMultiMode(""));
    EXPECT_TRUE(voice().LeaveChannelMultiMode("c1"));
    EXPECT_TRUE(voice().LeaveChannelAll());
    EXPECT_TRUE(svc().channels().empty());
    // One frame delivers all waiting events in the order they happened. The refused leave with an
    // empty name adds no line, and leaving all channels gives a single event 5 even though c2 was
    // still joined.
    Frame();
    EXPECT_EQ(Heard(), (Lines{"event 2,0,c1,u1", "event 2,0,c2,u1", "event 6,0,c2,",
                              R"(member {"channel":"c2","members":[{"user":"u2","joined":true}]})",
                              "event 4,0,c1,", "event 5,0,,"}));
    svc().setResult("joinMulti", 3);
    EXPECT_FALSE(voice().JoinChannelMultiMode("u1", "c3", false));  // a service failure is false
}

// One raw event text and what should become of it. `heard` leaves out the "event " prefix, which
// the test adds, and is ignored when delivered is false.
struct EventCase {
    const char* name;
    friend void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    bool delivered;
    std::string heard;  // when delivered
    bool initAfter;
};

class VoiceEventText : public VoiceTalkTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(VoiceEventText, IsSplitIntoAtMostFourFields) {
    const EventCase& c = GetParam();
    // Creates the manager first, so that its name is registered as the target before the service
    // sends anything.
    voice();
    svc().sendEvent(c.text);
    // Opened before the frame because the text is parsed, and possibly complained about, during
    // the frame and not when it is sent.
    LogCapture cap;
    Frame();
    EXPECT_EQ(Heard(), c.delivered ? Lines{"event " + c.heard} : Lines{});
    EXPECT_EQ(voice().GetInitState(), c.initAfter);
    // Texts of up to three characters are left out, since a lone "7" could turn up in an unrelated
    // message and an empty text is found in every string.
    for (const auto& e : cap.entries())
        if (c.text.size() > 3) EXPECT_EQ(e.text.find(c.text), std::string::npos);  // never quoted
}

// Only the first three commas split, so "0,0,ch1,a,b" keeps "a,b" whole as its parameter. Missing
// fields become 0 or empty, turning "7" into "7,0,,". A code or error that is not a number, or is
// too large for 32 bits like 99999999999, drops the whole event. The overlong text begins with a
// valid "0,0" yet must not mark the manager as initialised.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceEventText,
    ::testing::Values(EventCase{"init_with_a_comma_in_the_parameter", "0,0,ch1,a,b", true, "0,0,ch1,a,b",
                                true},
                      EventCase{"another_event", "2,0,ch1,u1", true, "2,0,ch1,u1", false},
                      EventCase{"code_only", "7", true, "7,0,,", false},
                      EventCase{"negative_error", "3,-12,ch1,", true, "3,-12,ch1,", false},
                      EventCase{"code_not_a_number", "x,0,secret-ch,p", false, "", false},
                      EventCase{"error_not_a_number", "0,zz,ch,p", false, "", false},
                      EventCase{"empty", "", false, "", false},
                      EventCase{"code_overflows", "99999999999,0,,", false, "", false},
                      EventCase{"too_long", "0,0,ch," + std::string(5000, 'p'), false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceTalkTest, DisablingClearsTheStateAndShutsTheServiceDown) {
    Ready();
    ASSERT_TRUE(voice().JoinChannelSingleMode("u1", "c1", 1, false));
    voice().setEnabled(false);
    EXPECT_FALSE(voice().GetInitState());
    EXPECT_FALSE(svc().initialised());
    EXPECT_TRUE(svc().channels().empty());
    // Keeps the service from confirming again, so the join below is refused for lack of
    // initialisation and the channel list has to stay empty.
    svc().setInitEvent("");
    EXPECT_FALSE(voice().JoinChannelSingleMode("u1", "c1", 1, false));  // only asks for init again
    EXPECT_TRUE(svc().channels().empty());
}

TEST_F(VoiceTalkTest, TheTokenReachesTheServiceButNoLogOrRecord) {
    Ready();
    LogCapture cap;
    voice().SetToken("voice-secret-key");
    EXPECT_TRUE(svc().tokenIs("voice-secret-key"));
    // Searches for the beginning of the token and not all of it, so a shortened copy in a record
    // or log would be caught too.
    for (const auto& c : svc().calls()) EXPECT_EQ(c.find("voice-secret"), std::string::npos);
    for (const auto& e : cap.entries()) EXPECT_EQ(e.text.find("voice-secret"), std::string::npos);
}

}  // namespace
}  // namespace platformtest
