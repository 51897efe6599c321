// The scripts' web requests against a real HTTP server on loopback: at most five in flight, the
// rest in the order sent, what each method sends, and every outcome reported once.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/ClassObjPool.h"
#include "lua/LuaEnv.h"
#include "net/HttpRequestManager.h"
#include "tests/fixtures/TestHttpServer.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/TestNetServer.h"

namespace {

using namespace std::chrono_literals;

struct Outcome {
    uint32_t order;
    bool ok;
    std::string text;
};

class WebRequests : public ::testing::Test {
protected:
    WebRequests()
        : server([this](httplib::Server& s) {
              s.Post("/slow", [this](const httplib::Request& req, httplib::Response& res) {
                  int now = ++inHandler;
                  int seen = maxSeen.load();
                  while (now > seen && !maxSeen.compare_exchange_weak(seen, now)) {
                  }
                  {
                      std::unique_lock<std::mutex> l(gateLock);
                      arrivals.push_back(req.body);
                      gateCv.wait(l, [this] { return open || permits > 0; });
                      if (!open) --permits;
                  }
                  --inHandler;
                  res.set_content("done " + req.body, "text/plain");
              });
              s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
                  std::string out = "body=" + req.body;
                  for (const auto& [k, v] : req.params) out += ";param " + k + "=" + v;
                  for (const auto& [k, f] : req.files) out += ";part " + k + "=" + f.content;
                  res.set_content(out, "text/plain");
              });
              s.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
                  res.set_content("put=" + req.body, "text/plain");
              });
          }) {}
    // The callbacks capture the fixture: every request finishes and every record made here is
    // gone before it dies.
    ~WebRequests() override {
        Open();
        EXPECT_TRUE(Pump(10s, [&] { return mgr->InFlightCount() + mgr->WaitingCount() == 0; }));
        for (uint32_t id : created)
            if (mgr->HasRecord(id)) mgr->RecycleHRInfo(id);
    }
    void Open() {
        {
            std::lock_guard<std::mutex> l(gateLock);
            open = true;
        }
        gateCv.notify_all();
    }
    // Lets n of the held requests finish.
    void Let(int n) {
        {
            std::lock_guard<std::mutex> l(gateLock);
            permits += n;
        }
        gateCv.notify_all();
    }
    std::vector<std::string> Arrivals() {
        std::lock_guard<std::mutex> l(gateLock);
        return arrivals;
    }
    // Runs per-frame steps until the condition holds (true) or the time runs out (false).
    bool Pump(std::chrono::milliseconds timeout, const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            mgr->Step();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    uint32_t Request(const std::string& path, const std::string& body, uint32_t tag) {
        return Request(server.base() + path, body, tag, true);
    }
    uint32_t Request(const std::string& url, const std::string& body, uint32_t tag, bool) {
        uint32_t id = mgr->CreateHRInfo(url, body);
        created.push_back(id);
        mgr->AddCallBack(id, [this, tag](bool ok, const std::string& text) {
            outcomes.push_back({tag, ok, text});
        });
        return id;
    }

    std::atomic<int> inHandler{0};
    std::atomic<int> maxSeen{0};
    std::mutex gateLock;
    std::condition_variable gateCv;
    bool open = false;
    int permits = 0;
    std::vector<std::string> arrivals;  // the bodies of /slow in the order the server got them
    TestHttpServer server;
    HttpRequestManager* mgr = HttpRequestManager::Instance();
    std::vector<Outcome> outcomes;
    std::vector<uint32_t> created;
};

TEST_F(WebRequests, AtMostFiveInFlightTheRestInOrder) {
    for (uint32_t i = 1; i <= 7; ++i) mgr->SendHttpRequest(Request("slow", "r" + std::to_string(i), i));
    mgr->Step();
    EXPECT_EQ(mgr->InFlightCount(), 5u);
    EXPECT_EQ(mgr->WaitingCount(), 2u);
    ASSERT_TRUE(Pump(5s, [&] { return inHandler.load() == 5; }));
    ASSERT_TRUE(outcomes.empty()) << outcomes[0].order << ": " << outcomes[0].text;
    // One finishes at a time: each freed place goes to the next waiting request, in the order sent.
    for (uint32_t next = 6; next <= 7; ++next) {
        SCOPED_TRACE(next);
        Let(1);
        ASSERT_TRUE(Pump(10s, [&] { return Arrivals().size() == next; }))
            << ::testing::PrintToString(Arrivals()) << " done " << outcomes.size() << " in flight "
            << mgr->InFlightCount() << " waiting " << mgr->WaitingCount();
        EXPECT_EQ(Arrivals().back(), "r" + std::to_string(next));
        EXPECT_EQ(outcomes.size(), next - 5);
    }
    Open();
    ASSERT_TRUE(Pump(10s, [&] { return outcomes.size() == 7; }));
    EXPECT_LE(maxSeen.load(), 5);
    for (const auto& o : outcomes) {
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.text, "done r" + std::to_string(o.order));
    }
    mgr->Step();
    EXPECT_EQ(mgr->InFlightCount(), 0u);
}

TEST_F(WebRequests, WhatEachMethodSends) {
    uint32_t form = Request("echo", "ignored text", 1);
    mgr->AddField(form, "name", "value");
    mgr->AddField(form, "n", 42);
    mgr->SendHttpRequest(form);
    uint32_t text = Request("echo", "plain text", 2);
    mgr->SendHttpRequest(text);
    uint32_t put = Request("echo", "text body", 3);
    mgr->SetPut(put);
    mgr->AddField(put, "f", "x");
    mgr->SetData(put, Bytes{'r', 'a', 'w'});
    mgr->SendHttpRequest(put);
    uint32_t parts = Request("echo", "", 4);
    mgr->AddField(parts, "k", "v");
    mgr->AddBinaryData(parts, "file", Bytes{1, 2, 3});
    mgr->SendHttpRequest(parts);
    uint32_t putText = Request("echo", "only text", 5);
    mgr->SetPut(putText);
    mgr->SendHttpRequest(putText);
    ASSERT_TRUE(Pump(10s, [&] { return outcomes.size() == 5; }));
    std::map<uint32_t, std::string> got;
    for (const auto& o : outcomes) {
        EXPECT_TRUE(o.ok) << o.order << " " << o.text;
        got[o.order] = o.text;
    }
    EXPECT_NE(got[1].find("param n=42"), std::string::npos) << got[1];
    EXPECT_NE(got[1].find("param name=value"), std::string::npos) << got[1];
    EXPECT_EQ(got[1].find("ignored text"), std::string::npos);  // a form wins over the text body
    EXPECT_EQ(got[2].rfind("body=plain text", 0), 0u) << got[2];
    EXPECT_EQ(got[3], "put=raw");  // raw bytes win over the form and the text
    EXPECT_NE(got[4].find("part file=\x01\x02\x03"), std::string::npos) << got[4];
    EXPECT_EQ(got[5], "put=only text");
}

TEST_F(WebRequests, ScriptsFillAndSendARequest) {
    LuaEnv env;
    HttpRequestManager::Bind(env);
    env.DoString("base = '" + server.base() + "'");
    env.DoString(R"(
        local H = Saroq.HttpRequestManager.Instance()
        local id = H:CreateHRInfo(base .. 'echo', '')
        H:AddField(id, 'half', 6 / 2)  -- an integer value, whatever its Lua subtype
        H:AddField(id, 'n', 7)
        H:AddField(id, 'f', 2.5)
        H:AddField(id, 's', 'text')
        H:AddCallBack(id, function(ok, text) result = tostring(ok) .. ' ' .. text end)
        H:SendHttpRequest(id)
    )");
    ASSERT_TRUE(Pump(10s, [&] { return env.DoStringResult<bool>("return result ~= nil"); }));
    const std::string got = env.DoStringResult<std::string>("return result");
    EXPECT_EQ(got.rfind("true ", 0), 0u) << got;
    for (const char* part : {"param half=3", "param n=7", "param f=2.5", "param s=text"})
        EXPECT_NE(got.find(part), std::string::npos) << part << " in " << got;
}

TEST_F(WebRequests, FailuresAreReportedOnceAndIdsAreFreed) {
    uint32_t notFound = Request("missing", "", 1);
    mgr->SendHttpRequest(notFound);
    mgr->SendHttpRequest(notFound);  // a second send of a queued record is ignored
    nettest::BoundPort dead;         // bound and never listening: the connect is refused
    ASSERT_NE(dead.Port(), 0);
    uint32_t refused = Request("http://127.0.0.1:" + std::to_string(dead.Port()) + "/x", "", 2, true);
    mgr->SendHttpRequest(refused);
    uint32_t silent = mgr->CreateHRInfo(server.base() + "echo", "x");
    mgr->SendHttpRequest(silent);
    // Done when nothing is left to run and every record is gone: no outcome can come after that.
    ASSERT_TRUE(Pump(10s,
                     [&] {
                         return mgr->InFlightCount() + mgr->WaitingCount() == 0 && !mgr->HasRecord(silent) &&
                                !mgr->HasRecord(refused) && !mgr->HasRecord(notFound);
                     }))
        << outcomes.size() << " " << mgr->HasRecord(silent) << " " << mgr->InFlightCount();
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& o : outcomes) {
        EXPECT_FALSE(o.ok);
        EXPECT_FALSE(o.text.empty());
        if (o.order == 1) {
            EXPECT_NE(o.text.find("404"), std::string::npos) << o.text;
        }
    }
    EXPECT_FALSE(mgr->HasRecord(notFound));
    EXPECT_FALSE(mgr->HasRecord(refused));
    // Operations on ids without a record do nothing.
    mgr->SetPut(notFound);
    mgr->SendHttpRequest(notFound);
    EXPECT_EQ(mgr->WaitingCount(), 0u);
}

TEST_F(WebRequests, RecordsRecycledBeforeTheyStartGoBackToThePool) {
    uint32_t never = Request("echo", "a", 1);
    uint32_t waiting = Request("echo", "b", 2);
    mgr->SendHttpRequest(waiting);
    const auto& resting = ClassObjPool<HttpRequestManager::HRInfo>::instance->pool;
    const size_t before = resting.size();
    mgr->RecycleHRInfo(never);    // created and never sent
    mgr->RecycleHRInfo(waiting);  // finished while waiting: dropped when its turn comes
    mgr->Step();
    EXPECT_EQ(mgr->WaitingCount(), 0u);
    EXPECT_EQ(mgr->InFlightCount(), 0u);
    EXPECT_EQ(resting.size(), before + 2);
    // A request sent after them runs and reports; the two recycled ones reported nothing first.
    mgr->SendHttpRequest(Request("echo", "after", 3));
    ASSERT_TRUE(Pump(10s, [&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].order, 3u);
}

}  // namespace
