// Connection state, reconnection limits, pings, heartbeat intervals and HTTP requests through the
// script API; the requests go to a real HTTP server on loopback.
#include <chrono>
#include <thread>

#include "core/ClassObjPool.h"
#include "net/CommonManager.h"
#include "net/GameSocketManager.h"
#include "net/HttpRequestManager.h"
#include "tests/fixtures/TestHttpServer.h"
#include "tests/lua_api/ScriptApiFixture.h"

namespace scriptapi {
namespace {

// Drives connection settings and HTTP requests from Lua and checks them against the C++ managers
// and the answers of a local server. The /echo route writes the method, body, fields and file
// parts it received into its answer, so the text shows how a request was built. The scripts'
// callbacks store the answers in a Lua table while PumpUntil steps the request manager. Record ids
// are collected in the Lua list made, from which TearDown returns the records to their pool before
// the environment goes.
class NetApi : public ScriptApiTest {
protected:
    NetApi()
        : server([](httplib::Server& s) {
              auto echo = [](const httplib::Request& req, httplib::Response& res) {
                  std::string out = req.method + " body=" + req.body;
                  for (const auto& [k, v] : req.params) out += ";param " + k + "=" + v;
                  for (const auto& [k, f] : req.files) out += ";part " + k + "=" + f.content;
                  res.set_content(out, "text/plain");
              };
              // Only POST and PUT on /echo have a handler, so a request to any other path, such as
              // "nothing", gets a 404 from the server.
              s.Post("/echo", echo);
              s.Put("/echo", echo);
          }) {}
    void SetUp() override {
        ScriptApiTest::SetUp();
        // Scripts append "echo" straight to BASE, so the server's base address has to end in a
        // slash.
        Run("BASE = '" + server.base() + "'");
    }
    void TearDown() override {
        // The records made here go back to their pool before the pool is freed.
        HttpRequestManager* http = HttpRequestManager::Instance();
        http->Step();
        // The connection test does not set made, so "or {}" gives it an empty list. HasRecord
        // skips ids the manager has already let go.
        for (uint32_t id : Get<std::vector<uint32_t>>("made or {}"))
            if (http->HasRecord(id)) http->RecycleHRInfo(id);
        ClassObjPoolBase::Dispose();
        // These intervals and the socket settings below are shared by the whole process, and the
        // connection test changes them.
        CommonManager::HEARTBEAT_HIGH_LEVEL_INTERVAL = 1000;
        CommonManager::HEARTBEAT_MID_LEVEL_INTERVAL = 1000;
        Saroq::GameSocketManager* g = Saroq::GameSocketManager::Instance();
        g->bAutoReconnect = false;
        g->uMaxConnnectCount = 6;
        g->m_fReConnectInterval = 10000;
        ScriptApiTest::TearDown();
    }
    // Per-frame steps of the request manager until the scripts saw every answer.
    bool PumpUntil(const std::string& cond) {
        // The time limit turns a missing answer into a plain false after ten seconds instead of an
        // endless wait.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            HttpRequestManager::Instance()->Step();
            if (Get<bool>(cond)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    TestHttpServer server;
};

TEST_F(NetApi, ConnectionSwitchesAndPings) {
    EXPECT_EQ(Cases(R"lua({
        {"U.GameSocketManager_CheckScoketIsClose(0)", true},
        {"U.GameSocketManager_CheckScoketIsClose(1)", true},
        {"U.GameSocketManager_CheckScoketIsClose(2)", false},  -- no such socket
        {"U.GetBattleAutoConnect()", false},
        {"U.SetBattleAutoConnect(true)"}, {"U.GetBattleAutoConnect()", true},
        {"U.SetMaxReconnectCount(3)"},
        {"U.SetReConnectInterval(2000)"},
        {"U.ResetReconnectData()"},
        {"U.GetPing()", 0}, {"U.GetBattlePing()", 0}, {"U.GetCurrentBattlePing()", 0},
        {"U.SetBattlePingInterval(250)"},
        {"U.SetLobbyPingInterval(500)"},
    })lua"),
              "");
    Saroq::GameSocketManager* g = Saroq::GameSocketManager::Instance();
    EXPECT_TRUE(g->bAutoReconnect);
    EXPECT_EQ(g->uMaxConnnectCount, 3u);
    EXPECT_EQ(g->m_fReConnectInterval, 2000.0f);
    // The battle interval sets the high heartbeat level and the lobby interval the middle one, so
    // 250 and 500 must not change places.
    EXPECT_EQ(CommonManager::HEARTBEAT_HIGH_LEVEL_INTERVAL, 250.0f);
    EXPECT_EQ(CommonManager::HEARTBEAT_MID_LEVEL_INTERVAL, 500.0f);
    // A negative limit allows no further attempt rather than wrapping round to billions.
    Run("U.SetMaxReconnectCount(-1)");
    EXPECT_EQ(g->uMaxConnnectCount, 0u);
}

TEST_F(NetApi, RequestsAreBuiltInStepsAndAnswerTheScript) {
    // Three requests are sent before any is awaited: a form, a PUT with raw data and one to an
    // unknown path. Their callbacks write under different tags, so the order of arrival does not
    // matter.
    Run(R"lua(
        answers = {}
        local function keep(tag) return function(ok, text) answers[tag] = tostring(ok) .. ' ' .. text end end
        local form = U.HttpRequestManager_CreateHRInfo(BASE .. 'echo', '')
        made = {form}
        U.HttpRequestManager_AddField(form, 'n', 42)
        U.HttpRequestManager_AddField(form, 's', 'text')
        U.HttpRequestManager_AddFieldWithEncoding(form, 'g', '中', U.GetEncoding(0))
        U.HttpRequestManager_AddBinaryData(form, 'file', 'a\0b')
        U.HttpRequestManager_AddCallBack(form, keep('form'))
        U.HttpRequestManager_SendHttpRequest(form)
        local put = U.HttpRequestManager_CreateHRInfo(BASE .. 'echo', 'ignored')
        made[#made + 1] = put
        U.HttpRequestManager_SetPut(put)
        U.HttpRequestManager_SetData(put, 'raw\1')
        U.HttpRequestManager_AddCallBack(put, keep('put'))
        U.HttpRequestManager_SendHttpRequest(put)
        local missing = U.HttpRequestManager_CreateHRInfo(BASE .. 'nothing', 'b')
        made[#made + 1] = missing
        U.HttpRequestManager_AddCallBack(missing, keep('missing'))
        U.HttpRequestManager_SendHttpRequest(missing)
    )lua");
    // The answers are strings, which count as true in Lua; the closing comparison with nil makes
    // the finished condition a real boolean for Get<bool>.
    ASSERT_TRUE(PumpUntil("answers.form and answers.put and answers.missing ~= nil"));
    const std::string form = Get<std::string>("answers.form");
    // rfind with position 0 can match only at the start, so comparing its result with 0 tests for
    // a prefix.
    EXPECT_EQ(form.rfind("true POST", 0), 0u) << form;
    EXPECT_NE(form.find("n=42"), std::string::npos) << form;
    EXPECT_NE(form.find("s=text"), std::string::npos) << form;
    EXPECT_NE(form.find("g=中"), std::string::npos) << form;
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end: 11 characters up to "a", the zero byte and "b" make 13.
    EXPECT_NE(form.find(std::string("part file=a\0b", 13)), std::string::npos) << form;
    // SetData has replaced the body "ignored" given when the record was created, and its control
    // byte 1 arrives unchanged.
    EXPECT_EQ(Get<std::string>("answers.put").rfind("true PUT body=raw\x01", 0), 0u);
    EXPECT_EQ(Get<std::string>("answers.missing").rfind("false", 0), 0u);
    // Ids the manager does not hold, and an integer field given as a float, change nothing or
    // are a clear script error.
    EXPECT_EQ(Cases(R"lua({
        {"U.HttpRequestManager_SetPut(99999)"},
        {"U.HttpRequestManager_SendHttpRequest(99999)"},
        {"U.HttpRequestManager_AddField(1, 'x', 1.5)", err = "no overload of 'Saroq.LuaCallCoreUtil.HttpRequestManager_AddField'"},
        {"U.HttpRequestManager_AddField(1, 'x')", err = "no overload"},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
