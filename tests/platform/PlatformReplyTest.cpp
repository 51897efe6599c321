// The reply entry: every reply reaches the scripts unchanged, then its function code acts on the
// SDK variant's state. Malformed texts and unknown codes change nothing and are told in the log.
#include <optional>
#include <ostream>

#include "tests/platform/PlatformFixture.h"

namespace platformtest {
namespace {

using R = SimulatedDevice;

// Feeds reply texts to GetMassageFromSDK and checks the state they leave behind. A reply goes to
// the scripts first and is then parsed, and its function code decides which fields of the current
// SDK variant or the manager change. Table cases deliver some replies as preparation, then one
// reply under a log capture, and compare the whole state with an expectation. Separate tests cover
// delivery by object name from the device, the replay of a kept text, and the text and JSON forms
// of the record itself.
struct Expect {
    bool loginOk = false;
    std::string token, channel, deviceId;
    // The network type that holds in this suite until a reply with code 10 changes it; the network
    // cases with a bad or missing value expect it to stay 2.
    int32_t networktype = 2;
    // True in each case where an init or login reply was parsed, during preparation or as the last
    // reply. Network replies and texts that fail to parse leave it false.
    bool initThird = false;
    std::optional<bool> sdkInit;  // checked when set
    size_t scriptReplies = 0;     // texts the scripts got for the last reply
    std::string logged;           // a log line that must appear (error or warning)
};

// The preparation replies set a starting state, so a case can show what the last reply leaves
// alone as well as what it changes.
struct ReplyCase {
    const char* name;
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> before;  // replies delivered first
    std::string reply;
    Expect expect;
};

// The three entry names land in differently named fields: Token in strToken, ThirdType in
// strChannel and DeviceID in strDeviceID.
const std::string kLogin =
    R::ReplyJson(2, 0, {{"Token", "tok-A"}, {"ThirdType", "ch-7"}, {"DeviceID", "dev-9"}});

class PlatformReply : public PlatformFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PlatformReply, ActsByFunctionCode) {
    const ReplyCase& c = GetParam();
    PlatformManager* pm = PlatformManager::Instance();
    for (const auto& b : c.before) pm->GetMassageFromSDK(b);
    // The result is dropped on purpose. Reading empties the list, so the count below covers the
    // last reply alone.
    ScriptReplies();
    // The capture starts after the preparation, so log lines caused by the earlier replies cannot
    // satisfy the check for an expected line.
    LogCapture cap;
    pm->GetMassageFromSDK(c.reply);
    const auto got = ScriptReplies();
    // Counted even for texts that cannot be parsed, which still reach the scripts once; only the
    // empty text expects zero.
    ASSERT_EQ(got.size(), c.expect.scriptReplies);
    if (!got.empty()) EXPECT_EQ(got[0], c.reply);  // exactly as received
    const BaseSDK& s = *pm->CurrentSDK();
    EXPECT_EQ(s.m_isLoginOK, c.expect.loginOk);
    EXPECT_EQ(s.strToken, c.expect.token);
    EXPECT_EQ(s.strChannel, c.expect.channel);
    EXPECT_EQ(s.strDeviceID, c.expect.deviceId);
    EXPECT_EQ(pm->Networktype(), c.expect.networktype);
    EXPECT_EQ(pm->bInitThirdSDK, c.expect.initThird);
    if (c.expect.sdkInit) EXPECT_EQ(s.m_isInit, *c.expect.sdkInit);
    // The search ignores the log level, so one column serves both the parse errors and the warning
    // about an unknown code.
    if (!c.expect.logged.empty()) {
        bool found = false;
        for (const auto& e : cap.entries())
            found = found || e.text.find(c.expect.logged) != std::string::npos;
        EXPECT_TRUE(found) << "no log line with: " << c.expect.logged;
    }
    // Replies carry tokens: none reaches the log.
    for (const auto& e : cap.entries()) {
        // "tok-A" is the token of the login reply and "secret-77" sits in the entry whose value
        // has the wrong kind. Error texts must therefore describe a bad value without quoting it.
        EXPECT_EQ(e.text.find("tok-A"), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find("secret-77"), std::string::npos) << e.text;
    }
}

// The state after kLogin, also used by cases whose last reply must change nothing. The values are
// positional, so reordering the fields of Expect shifts them here and in the table below.
const Expect kLoggedIn{true, "tok-A", "ch-7", "dev-9", 2, true, std::nullopt, 1, ""};

// Result 0 means success. The rules for repeated entries differ by code: for login the later Token
// wins, so "x" then "tok-A" gives "tok-A", while for the network type the first entry wins, so "3"
// then "4" gives 3. A value such as "3g" is rejected whole and not read as 3. A logout reply
// empties the token but leaves the login flag true, because that flag is cleared by the Logout
// call and not by the reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, PlatformReply,
    ::testing::Values(
        ReplyCase{"LoginSetsTokenChannelAndDevice", {}, kLogin, kLoggedIn},
        ReplyCase{"LaterEntryOfTheSameNameWins",
                  {},
                  R::ReplyJson(2, 0, {{"Token", "x"}, {"Token", "tok-A"}, {"Other", "y"}}),
                  {true, "tok-A", "", "", 2, true, std::nullopt, 1, ""}},
        ReplyCase{"FailedLoginClearsTheFlagAndKeepsTheValues",
                  {kLogin},
                  R::ReplyJson(2, 1, {{"Token", "new"}}),
                  {false, "tok-A", "ch-7", "dev-9", 2, true, std::nullopt, 1, ""}},
        ReplyCase{"LoginWithoutDataSetsTheFlagOnly", {kLogin}, R::ReplyJson(2, 0, {}, false), kLoggedIn},
        ReplyCase{"LogoutReplyClearsTheTokenOnly",
                  {kLogin},
                  R::ReplyJson(6, 0, {}, false),
                  {true, "", "ch-7", "dev-9", 2, true, std::nullopt, 1, ""}},
        ReplyCase{"FailedLogoutReplyKeepsTheToken", {kLogin}, R::ReplyJson(6, 3, {}, false), kLoggedIn},
        ReplyCase{"InitReplySetsInit",
                  {},
                  R::ReplyJson(1, 0, {}, false),
                  {false, "", "", "", 2, true, true, 1, ""}},
        ReplyCase{"FailedInitReplyClearsInit",
                  {R::ReplyJson(1, 0, {}, false)},
                  R::ReplyJson(1, 5, {}, false),
                  {false, "", "", "", 2, true, false, 1, ""}},
        ReplyCase{"NetworkTypeFromTheFirstEntry",
                  {},
                  R::ReplyJson(10, 0, {{"type", "3"}, {"type", "4"}}),
                  {false, "", "", "", 3, false, std::nullopt, 1, ""}},
        ReplyCase{"NetworkTypeThatIsNoNumberChangesNothing",
                  {},
                  R::ReplyJson(10, 0, {{"type", "3g"}}),
                  {false, "", "", "", 2, false, std::nullopt, 1, ""}},
        ReplyCase{"NetworkTypeWithoutDataChangesNothing",
                  {},
                  R::ReplyJson(10, 0, {}),
                  {false, "", "", "", 2, false, std::nullopt, 1, ""}},
        ReplyCase{"InvalidJsonReachesTheScriptsOnly",
                  {kLogin},
                  "{\"nFunType\":6,\"nResult\":0",
                  {true, "tok-A", "ch-7", "dev-9", 2, true, std::nullopt, 1, "json to obj error:"}},
        ReplyCase{"WrongKindOfValueIsLoggedWithoutTheValue",
                  {},
                  R"({"nFunType":2,"nResult":0,"datas":[{"name":"Token","info":{"v":"secret-77"}}]})",
                  {false, "", "", "", 2, false, std::nullopt, 1, "json to obj error:"}},
        ReplyCase{"WrongKindOfScalarIsLoggedHidden",
                  {},
                  R"({"nFunType":2,"nResult":0,"datas":[{"name":"Token","info":true}]})",
                  {false, "", "", "", 2, false, std::nullopt, 1, "Error converting value (hidden) to type"}},
        ReplyCase{"NullParsesToNothing", {kLogin}, "null", {kLoggedIn}},
        ReplyCase{"UnknownCodeIsIgnoredWithAWarning",
                  {kLogin},
                  R::ReplyJson(99, 0, {{"Token", "zzz"}}),
                  {true, "tok-A", "ch-7", "dev-9", 2, true, std::nullopt, 1, "unknown function code 99"}},
        ReplyCase{"CodesWithoutNativeEffect", {kLogin}, R::ReplyJson(7, 0, {{"battery", "5"}}), kLoggedIn},
        ReplyCase{"EmptyTextIsIgnored",
                  {kLogin},
                  "",
                  {true, "tok-A", "ch-7", "dev-9", 2, true, std::nullopt, 0, ""}}),
    [](const ::testing::TestParamInfo<ReplyCase>& i) { return std::string(i.param.name); });

TEST_F(PlatformFixture, RepliesArriveByNameFromTheDevice) {
    PlatformManager* pm = PlatformManager::Instance();
    // The device addresses replies to an object by name, so renaming this object would cut off
    // delivery.
    EXPECT_EQ(pm->sceneObject()->name(), "PlatformManager");
    ScriptReplies();
    device().sendReply(kLogin);
    device().sendReply("not json at all");
    // The entry is called "n" here and "type" in the table above, and both work: for code 10 the
    // value is read without regard to the entry's name.
    device().sendReply(R::ReplyJson(10, 0, {{"n", "1"}}));
    // Replies sent by the device are only handled once pumped, and in the order sent, which the
    // list below checks.
    Pump();
    EXPECT_EQ(ScriptReplies(),
              (std::vector<std::string>{kLogin, "not json at all", R::ReplyJson(10, 0, {{"n", "1"}})}));
    EXPECT_TRUE(pm->CurrentSDK()->IsLoginOk());
    EXPECT_EQ(pm->Networktype(), 1);  // the bad text between them lost nothing
}

TEST_F(PlatformFixture, HandleJosnInfoReplaysTheKeptText) {
    PlatformManager* pm = PlatformManager::Instance();
    ScriptReplies();
    pm->HandleJosnInfo();  // nothing kept: nothing happens
    EXPECT_TRUE(ScriptReplies().empty());
    // The replay takes the same path as a fresh reply: the kept text goes to the scripts once and
    // its function code then acts, moving the network type to 4.
    pm->strjosninfo = R::ReplyJson(10, 0, {{"n", "4"}});
    pm->HandleJosnInfo();
    EXPECT_EQ(ScriptReplies().size(), 1u);
    EXPECT_EQ(pm->Networktype(), 4);
}

TEST(SDKMsgDataText, TextFormsOfTheRecords) {
    SDKMsgData m;
    m.nFunType = 2;
    m.nResult = 0;
    EXPECT_EQ(m.ToString(), "nFunType:2  nResult:0");
    m.datas = std::vector<DynamicParas>{{"Token", "t"}, {"ThirdType", "7"}};
    // Entries are appended after the head with two spaces before every name and info. Without
    // datas nothing is appended, as the first form shows.
    EXPECT_EQ(m.ToString(), "nFunType:2  nResult:0  name:Token  info:t  name:ThirdType  info:7");
    auto back = SDKMsgData::Parse(m.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToString(), m.ToString());
    // An unknown field is skipped even though its value is an array, missing numbers become 0, and
    // a missing list stays unset, which is distinct from an empty one.
    auto defaults = SDKMsgData::Parse(R"({"extra":[1,2]})");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->nFunType, 0);
    EXPECT_FALSE(defaults->datas);
}

}  // namespace
}  // namespace platformtest
