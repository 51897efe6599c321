/*
 * Follows requests through LoadManager: they wait in a queue by priority, move to the running set
 * up to a limit, are decoded by file extension and are handed to the registered callbacks. Queued
 * loads start, and callbacks fire, as a test steps frames, while bytes keep arriving between
 * steps; an answer from the save cache is the exception and comes inside LoadAssets. Stalled
 * server responses hold loads in the running state so that limits, restarts and clearing can be
 * observed. The end of the code checks how LoadSceneInfo combines scene and bundle progress.
 */
#include <zlib.h>
#include <algorithm>
#include <array>

#include "model_format/XFileSettings.h"
#include "resources/ResourceAsyncOperation.h"
#include "tests/resources/ResourceFixture.h"
#include "tools/lib-x2writer/X2Writer.h"

using Saroq::LoadManager;

namespace {

// Compresses the whole input in one call. This works because the output buffer is sized by
// deflateBound, so Z_FINISH never runs out of room.
std::string RawDeflate(const std::string& in) {
    z_stream zs{};
    // Negative window bits produce a bare deflate stream without the zlib header and checksum, the
    // form the test places after the MP: marker. This call must come before deflateBound, which
    // reads the stream's settings.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, in.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // The bound is usually larger than the result; without the cut, zero bytes would trail the
    // compressed data.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Packs GB2312 bytes with the default key, so a .csv load has to unpack them first and convert
// them to UTF-8 afterwards.
std::string PackedGb(const std::string& gb) {
    auto packed = X2Writer::PackText(std::vector<uint8_t>(gb.begin(), gb.end()),
                                     std::string(XFILE::XFileSettings::kDefaultPackedTextKey));
    return std::string(packed.begin(), packed.end());
}

// Adds nothing to the fixture; it gives these tests their suite name and is used again by the
// scene test at the end.
class LoadManagerTest : public ResourceFixture {};

TEST_F(LoadManagerTest, DecodesByExtensionIncludingTheMarkers) {
    const std::string gb = "\xC4\xE3\xBA\xC3";  // two characters in GB2312
    struct Case {
        std::string file;
        std::string bytes;
        // When true, no decoder exists for the extension, and kind and expect are ignored.
        bool isNull;
        LoadValue::Kind kind;
        std::string expect;
    };
    // A .json text starting with MP: has its remainder inflated, but if the remainder is empty or
    // does not inflate, the text is passed on whole, marker included. A byte order mark is removed
    // from .txt, and .csv is converted to UTF-8 whether packed or not. The .bytes strings carry an
    // explicit length because a zero byte would otherwise end them.
    const Case cases[] = {
        {"a.txt", "\xEF\xBB\xBFplain text", false, LoadValue::Kind::Text, "plain text"},
        {"b.bytes", std::string("\0\1\2", 3), false, LoadValue::Kind::Bytes, std::string("\0\1\2", 3)},
        {"c.json", R"({"k":1})", false, LoadValue::Kind::Text, R"({"k":1})"},
        {"d.json", "MP:" + RawDeflate(R"({"inflated":true})"), false, LoadValue::Kind::Text,
         R"({"inflated":true})"},
        {"e.json", "MP:", false, LoadValue::Kind::Text, "MP:"},
        {"f.json", "MP:not deflate at all", false, LoadValue::Kind::Text, "MP:not deflate at all"},
        {"g.csv", gb + ",1", false, LoadValue::Kind::Text, "你好,1"},
        {"packed.csv", PackedGb(gb + ",2"), false, LoadValue::Kind::Text, "你好,2"},
        {"h.PNG", "x", true, LoadValue::Kind::Text, ""},
        {"noextension", "x", true, LoadValue::Kind::Text, ""},
        {"i.x2", "model", false, LoadValue::Kind::Bytes, "model"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteAll(Streaming(c.file), c.bytes);
        LoadObject r = LoadNow(Streaming(c.file));
        if (c.isNull) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, c.kind);
        if (c.kind == LoadValue::Kind::Text) {
            EXPECT_EQ(r->text, c.expect);
        } else {
            EXPECT_EQ(std::string(r->bytes->begin(), r->bytes->end()), c.expect);
        }
    }
    // The message carries the extension as it was written, in capitals.
    EXPECT_TRUE(Logged("exName 扩展名未找到对应的解析方式PNG"));
    EXPECT_TRUE(Logged("exName 扩展名未找到对应的解析方式"));
}

// A request that fails must not hand its error page (or nothing) on as the file: every content
// type ends with null and the failure is logged, whether the server answered with an error
// status or the local file is missing.
TEST_F(LoadManagerTest, FailedRequestsAnswerNullNotTheErrorPage) {
    // One name for each of four extensions, since each could turn an error page into a result of
    // its own.
    for (const std::string file : {"page.txt", "page.bytes", "page.json", "page.csv"}) {
        SCOPED_TRACE(file);
        server.Fail("pages/" + file, 404);
        EXPECT_EQ(LoadNow(server.base() + "pages/" + file), nullptr);
        EXPECT_TRUE(Logged("文件下载 失败.." + server.base() + "pages/" + file));
        EXPECT_EQ(LoadNow(Streaming("missing/" + file)), nullptr);
    }
    // Shows that the same server still delivers a good file, so the nulls above come from the
    // failures alone.
    server.Serve("pages/ok.txt", "fine");
    LoadObject r = LoadNow(server.base() + "pages/ok.txt");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text, "fine");
}

TEST_F(LoadManagerTest, MergesRequestsForOneUrlAndCallsEachCallbackOnce) {
    WriteAll(Streaming("a.txt"), "x");
    const std::string url = Streaming("a.txt");
    Got first, second;
    std::vector<int> order;
    auto one = LoadCallBack(&first, 1, [&](const std::string& u, const LoadObject& r) {
        order.push_back(1);
        first.url = u;
        first.result = r;
        ++first.calls;
    });
    auto two = LoadCallBack(&second, 2, [&](const std::string& u, const LoadObject& r) {
        order.push_back(2);
        second.result = r;
        ++second.calls;
    });
    lm().LoadAssets(url, one, 0, false, false, 0);
    lm().LoadAssets(url, two, 5, false, false, 0);
    lm().LoadAssets(url, one, 0, false, false, 0);  // the same callback again
    // Three requests for one address make a single waiting load.
    EXPECT_EQ(lm().waitingCount(), 1u);
    ASSERT_TRUE(StepUntil([&] { return first.calls && second.calls; }));
    // Callbacks run in the order they were registered; the higher priority of the second request
    // does not move it ahead. The repeated registration of the first adds no entry.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(first.calls, 1);
    // Pointer equality shows that the file was decoded once and the result shared.
    EXPECT_EQ(first.result, second.result);  // the same result object
    EXPECT_EQ(first.url, url);
    EXPECT_FLOAT_EQ(lm().GetLoadingProgress(url), 0.0f);  // completed loads have none
    EXPECT_EQ(lm().GetDownloadDataSize(), 0u);
}

TEST_F(LoadManagerTest, RunsAtMostTheLimitInPriorityOrder) {
    // Each response stops after one byte, which keeps every started load running until the stalls
    // are released.
    for (int i = 0; i < 8; ++i) server.Stall("s" + std::to_string(i) + ".bin", "abc", 1);
    // The records outlive every callback: the loads finish before the test ends.
    std::array<Got, 8> got;
    for (int i = 0; i < 8; ++i)
        lm().LoadAssets(server.base() + "s" + std::to_string(i) + ".bin", Record(got[i], i), i, false, false,
                        0);
    // A single step fills all free places: of eight loads five run and three wait.
    Step();
    EXPECT_EQ(lm().runningCount(), 5u);
    EXPECT_EQ(lm().waitingCount(), 3u);
    // The five highest priorities reach the server; the three lowest wait (none of them was
    // started, so none can arrive late).
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE(WaitFor([&] { return server.Hits("s" + std::to_string(i) + ".bin") > 0; }));
    // The loop index doubles as the priority, so 0 to 2 are the lowest. IsLoading is true for
    // waiting loads as well.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lm().IsLoading(server.base() + "s" + std::to_string(i) + ".bin"));
        EXPECT_EQ(server.Hits("s" + std::to_string(i) + ".bin"), 0) << i;
    }
    lm().SetMaxDownloadCount(2, 0);
    Step();
    EXPECT_EQ(lm().runningCount(), 5u);  // lowering the limit stops nothing
    server.ReleaseStalls();
    ASSERT_TRUE(StepUntil(
        [&] { return std::all_of(got.begin(), got.end(), [](const Got& g) { return g.calls > 0; }); }));
    for (const Got& g : got) EXPECT_EQ(g.calls, 1);
}

TEST_F(LoadManagerTest, PriorityRiseOfAWaitingLoadReordersTheQueue) {
    // With one load at a time, the order of completion is the order of starting.
    lm().SetMaxDownloadCount(1, 0);
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) WriteAll(Streaming(f), f);
    std::vector<std::string> done;
    // Keeps the last five characters of the address, which is the length of names such as a.txt.
    auto cb = LoadCallBack(
        &done, 0, [&](const std::string& u, const LoadObject&) { done.push_back(u.substr(u.size() - 5)); });
    lm().LoadAssets(Streaming("a.txt"), cb, 3, false, false, 0);
    lm().LoadAssets(Streaming("b.txt"), cb, 2, false, false, 0);
    lm().LoadAssets(Streaming("c.txt"), cb, 1, false, false, 0);
    // Raises c from 1 to 9 while it waits, giving 9, 3, 2 for c, a, b. No step has run yet, so
    // none of the loads has started.
    lm().LoadAssets(Streaming("c.txt"), cb, 9, false, false, 0);
    ASSERT_TRUE(StepUntil([&] { return done.size() == 3; }));
    EXPECT_EQ(done, (std::vector<std::string>{"c.txt", "a.txt", "b.txt"}));
}

TEST_F(LoadManagerTest, SaveCacheAnswersAtOnceUntilDeleted) {
    server.Serve("t.txt", "served");
    const std::string url = server.base() + "t.txt";
    // The last argument asks for the result to be kept in the save cache.
    LoadObject saved = LoadNow(url, false, true);
    ASSERT_NE(saved, nullptr);
    Got g;
    lm().LoadAssets(url, Record(g), 0, false, false, 0);
    // No frame was stepped, so the answer must have come from the save cache.
    EXPECT_EQ(g.calls, 1);  // inside LoadAssets
    EXPECT_EQ(g.result, saved);
    lm().DeleteAssets(url);
    LoadNow(url);
    LoadNow(url);  // not saved: fetched again
    // The saved load makes one request and the cached answer none; after the deletion each of the
    // two loads makes its own, which gives three.
    EXPECT_EQ(server.Hits("t.txt"), 3);
}

TEST_F(LoadManagerTest, StalledLoadsRestartThreeTimesAndPlainDownloadsAbortAtOnce) {
    // The steps of 1100 below are each just longer than this time-out of one second.
    lm().SetTimeOut(1);
    server.Stall("slow.txt", "0123456789", 2);
    const std::string url = server.base() + "slow.txt";
    Got g;
    lm().LoadAssets(url, Record(g), 0, false, false, 0);
    Step(0);  // starts it
    // Each attempt gets stuck after two bytes; the frame clock then passes the time-out. The
    // bytes are awaited without stepping, so the first step after them is the one that sees them.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        // Passes one to three each end in a restart, bringing the hits to four. Passes four and
        // five show that the last try is no longer restarted, however long it stalls.
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(WaitFor([&] { return lm().GetDownloadDataSize() == 2; }, 30000));
        Step(1100);  // progress seen
        Step(1100);  // then none for longer than the time-out
    }
    EXPECT_EQ(server.Hits("slow.txt"), 4);      // the first try and three restarts
    EXPECT_EQ(lm().GetDownloadDataSize(), 2u);  // the last try is left to run
    EXPECT_EQ(g.calls, 0);
    // The surviving try now receives the rest, and its text must be whole, without bytes left over
    // from the earlier tries.
    server.ReleaseStalls();
    ASSERT_TRUE(StepUntil([&] { return g.calls > 0; }));
    EXPECT_EQ(g.result->text, "0123456789");

    // A server of its own: the stalls of the first one stay released.
    TestHttpServer stalling;
    stalling.Stall("plain.txt", "0123456789", 2);
    Got w;
    // The fourth argument marks a plain download. A stall ends it with a null result after a
    // single request instead of restarting it.
    lm().LoadAssets(stalling.base() + "plain.txt", Record(w), 0, true, false, 0);
    Step(0);
    ASSERT_TRUE(WaitFor([&] { return lm().GetDownloadDataSize() == 2; }, 30000));
    ASSERT_TRUE(StepUntil([&] { return w.calls > 0; }, 15000, 600));
    EXPECT_EQ(w.result, nullptr);
    EXPECT_EQ(stalling.Hits("plain.txt"), 1);
}

TEST_F(LoadManagerTest, ClearDropsWaitingLoadsButRunningOnesStillAnswer) {
    // One place only, so the second request is certain to be waiting when the queue is cleared.
    lm().SetMaxDownloadCount(1, 0);
    server.Stall("run.txt", "0123456789", 2);
    WriteAll(Streaming("wait.txt"), "w");
    Got running, waiting;
    lm().LoadAssets(server.base() + "run.txt", Record(running), 5, false, false, 0);
    lm().LoadAssets(Streaming("wait.txt"), Record(waiting), 0, false, false, 0);
    Step();
    ASSERT_EQ(lm().runningCount(), 1u);
    lm().ClearAllDownloadTask();
    EXPECT_EQ(lm().waitingCount(), 0u);
    // The stall is released only later, so this checks that the callback is made, not what it
    // delivers.
    ASSERT_TRUE(StepUntil([&] { return running.calls > 0; }));
    // The only place is free by now; a load that had survived the clearing would get its chance to
    // start in these steps.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(waiting.calls, 0);
    EXPECT_FALSE(lm().IsLoading(Streaming("wait.txt")));
    server.ReleaseStalls();
}

TEST_F(LoadManagerTest, UnregisteringTheLastCallbackLeavesTheLoadRunningUnsaved) {
    server.Serve("u.txt", "u");
    const std::string url = server.base() + "u.txt";
    Got g;
    auto cb = Record(g);
    // The fifth argument asks for saving, so the empty cache found below is due to the missing
    // callback and not to the request.
    lm().LoadAssets(url, cb, 0, false, true, 0);
    lm().UnRegisterLoadCallBack(url, cb);
    ASSERT_TRUE(StepUntil([&] { return !lm().IsLoading(url); }));
    EXPECT_EQ(g.calls, 0);
    Got again;
    lm().LoadAssets(url, Record(again), 0, false, false, 0);
    // A saved result would have answered inside LoadAssets, as in the save cache test above.
    EXPECT_EQ(again.calls, 0);  // not in the save cache
}

TEST_F(LoadManagerTest, LoadHandlesCompleteTogetherAndForgetOnDispose) {
    WriteAll(Streaming("h.txt"), "handle");
    // Both handles ask for the same path, so they finish in the same step and share one result.
    auto a = lm().AsyncLoadAssets(Streaming("h.txt"));
    auto b = lm().AsyncLoadAssets(Streaming("h.txt"));
    EXPECT_FALSE(a->isDone());
    // MoveNext returns true while the load is pending, so a loop over it runs until the result is
    // there.
    EXPECT_TRUE(a->MoveNext());
    EXPECT_EQ(a->progress(), 0.0f);
    EXPECT_EQ(a->Current(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return a->isDone(); }));
    EXPECT_TRUE(b->isDone());
    EXPECT_FALSE(a->MoveNext());
    EXPECT_EQ(a->progress(), 1.0f);
    EXPECT_EQ(a->Current(), b->Current());
    EXPECT_EQ(a->Current()->text, "handle");
    a->Dispose();
    // A disposed handle reads as pending again, with its result and path cleared; callers must
    // take the result before disposing.
    EXPECT_FALSE(a->isDone());
    EXPECT_EQ(a->Current(), nullptr);
    EXPECT_EQ(a->path, "");
}

}  // namespace

#include "resources/LoadSceneInfo.h"

namespace {

TEST_F(LoadManagerTest, SceneRecordProgressMixesSceneAndBundles) {
    struct Op : Saroq::LoadSceneInfo::SceneOperation {
        float p = 0.5f;
        float progress() const override { return p; }
    };
    Saroq::LoadSceneInfo info;
    // With no scene operation set, progress must read as 0.
    EXPECT_EQ(info.progress(), 0.0f);
    info.asyncOperation = std::make_shared<Op>();
    EXPECT_FLOAT_EQ(info.progress(), 0.5f);
    info.dependsABName = {"assetbundle/a.assetbundle", "assetbundle/b.assetbundle"};  // neither loading
    // Once there are bundles, scene and bundles count half each: 0.5 * 0.5 plus nothing for the
    // bundles gives 0.25. An even mean over the scene and two bundles would give about 0.17.
    EXPECT_FLOAT_EQ(info.progress(), 0.25f);
    // The flag overrides the mix: progress is 1 although the operation still reports 0.5.
    info.isDone = true;
    EXPECT_EQ(info.progress(), 1.0f);
}

}  // namespace
