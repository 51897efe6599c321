// The client program downloads what the device lacks from the loopback resource server into its
// cache before the login, as a device would: a download that fails its digest check is fetched
// again, a file that stays damaged is given up and the client goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/core/ClientRun.h"
#include "tools/lib-resourceserver/ResourceServer.h"

namespace {

const char* kHero = "xmodel/heroes/demo_hero.x2";
const char* kEffect = "xmodel/effect/demo_effect.x2";

resourceserver::ResourceServerOptions Pack() {
    resourceserver::ResourceServerOptions o;
    o.folder = DemoPackDir() + "/android";
    return o;
}

TEST(ClientResources, TheServersFileListIsThePacksFilesWithTheirDigests) {
    resourceserver::ResourceServer server(Pack());
    ASSERT_TRUE(server.Listening()) << server.Error();
    const auto paths = server.Paths();
    for (const char* p : {kHero, kEffect, "assetbundle/lua.assetbundle"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
    for (const char* record : {"version.json", "assetslist.json", "fileList.txt"})
        EXPECT_EQ(std::find(paths.begin(), paths.end(), record), paths.end()) << record;
    EXPECT_NE(server.FileListJson().find("\"path\":\"xmodel/heroes/demo_hero.x2\",\"md5\":\""),
              std::string::npos);
    EXPECT_EQ(server.VersionJson(), "{\"Res\":1,\"App\":1,\"Url\":\"\",\"LastestSoVer\":0}");

    resourceserver::ResourceServerOptions missing = Pack();
    missing.corruptPath = "no/such.file";
    EXPECT_FALSE(resourceserver::ResourceServer(missing).Listening());
    missing.folder = "/no/such/folder";
    EXPECT_FALSE(resourceserver::ResourceServer(missing).Listening());
}

struct Case {
    const char* name;
    int corruptTimes;  // damaged answers of the hero's model file
    int heroHits;      // requests the server saw for it
    const char* resourcesLine;
    const char* modelFilesLine;
    const char* scriptLine;  // the update's own account
};

TEST(ClientResources, DownloadsReachTheCacheOrAreFetchedAgainAndTheClientGoesOn) {
    const Case cases[] = {
        {"clean", 0, 1, "10 downloaded and cached from ", "2 imported, 2 instantiated, 0 failed (road on)",
         "update done: 10 of 10 files cached, 0 fetched again, 0 given up"},
        {"damaged once", 1, 2, "10 downloaded and cached from ",
         "2 imported, 2 instantiated, 0 failed (road on)",
         "update done: 10 of 10 files cached, 1 fetched again, 0 given up"},
        // The update gives up after three tries; the model road asks for the file itself and the
        // download queue's own tries get the good copy.
        {"damaged three times", 3, 4, "10 downloaded and cached from ",
         "2 imported, 2 instantiated, 0 failed (road on)",
         "update done: 9 of 10 files cached, 2 fetched again, 1 given up"},
        // A file that never comes whole: the hero is missing, everything else goes on.
        {"always damaged", 1000, 8, "9 downloaded and cached from ",
         "1 imported, 1 instantiated, 1 failed (road on)",
         "update done: 9 of 10 files cached, 2 fetched again, 1 given up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        resourceserver::ResourceServerOptions o = Pack();
        if (c.corruptTimes > 0) {
            o.corruptPath = kHero;
            o.corruptTimes = c.corruptTimes;
        }
        resourceserver::ResourceServer server(o);
        ASSERT_TRUE(server.Listening()) << server.Error();
        ClientRun run = RunClient(dir, "--frames 120 --resources " + server.BaseUrl());
        EXPECT_EQ(run.status, 0) << run.out << run.log;
        const std::string resources = run.Line("resources");
        EXPECT_EQ(resources.rfind(std::string(c.resourcesLine) + server.BaseUrl(), 0), 0u) << run.out;
        EXPECT_EQ(resources.find("refused") != std::string::npos, c.corruptTimes > 0) << resources;
        EXPECT_EQ(run.Line("model files"), c.modelFilesLine) << run.out << run.log;
        EXPECT_NE(run.out.find(c.scriptLine), std::string::npos) << run.out;
        EXPECT_EQ(server.Hits(kHero), c.heroHits);
        EXPECT_EQ(server.Hits(kEffect), 1);
        // The packaged bundles are the server's: none is fetched.
        EXPECT_EQ(server.Hits("assetbundle/lua.assetbundle"), 0);
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string("data/data/android/") + kEffect)));
        // A damaged copy never reaches the cache.
        EXPECT_EQ(std::filesystem::exists(dir / (std::string("data/data/android/") + kHero)),
                  c.corruptTimes < 1000);
        if (c.corruptTimes > 0)
            EXPECT_NE(run.log.find(std::string("write cache file fail：") + kHero), std::string::npos)
                << run.log;
    }
}

TEST(ClientResources, AServerThatDoesNotAnswerOrABadAddressLeavesThePackagedFiles) {
    TempDir dir;
    // Nothing listens on port 1 of loopback.
    ClientRun run = RunClient(dir, "--frames 120 --resources http://127.0.0.1:1/");
    EXPECT_EQ(run.status, 0) << run.out << run.log;
    EXPECT_EQ(run.Line("resources"), "0 downloaded and cached from http://127.0.0.1:1/");
    EXPECT_NE(run.out.find("the resource server gave no version record: going on with the packaged files"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.Line("model files"), "2 imported, 2 instantiated, 0 failed (road on)");

    EXPECT_EQ(RunClient(dir, "--frames 1").Line("resources"), "none downloaded (no resource server)");
    for (const char* bad : {"--resources ftp://x/", "--resources 127.0.0.1:80", "--resources"})
        EXPECT_EQ(RunClient(dir, std::string("--frames 1 ") + bad).status, 2) << bad;
}

}  // namespace
