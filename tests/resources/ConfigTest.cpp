/*
 * Checks how Config builds its local and server paths and picks a default load type. Config keeps
 * its values in static state shared by the whole test program, so each test first sets the values
 * it reads.
 */
#include "resources/Config.h"

#include <gtest/gtest.h>

using Saroq::Config;

TEST(Config, PathsAreFormedFromTheDeviceRoots) {
    Config::SetDeviceRoots("/pkg", "/data");
    // The roots are given without a final slash; one is added before the platform folder, so
    // "/pkg" becomes "/pkg/android/".
    EXPECT_EQ(Config::GetRunningTimeStreamingAssetsPath(), "/pkg/android/");
    EXPECT_EQ(Config::GetLocalStreamingAssetsPath(), "/pkg/android/");
    EXPECT_EQ(Config::GetPersistentDataPath(), "/data/");
    EXPECT_EQ(Config::GetCacheFileDataPath(), "/data/data/android/");
    EXPECT_EQ(Config::GetCacheFileDataDirPath(), "data/android/");
    EXPECT_EQ(Config::GetLocalLogPath(), "/data/log/");
    EXPECT_EQ(Config::GetScreenShotPath(), "/data/Screenshot.png");
    EXPECT_EQ(Config::GetDownLoadPersistentDataPath("/data/x"), "file:///data/x");
    EXPECT_EQ(Config::assetFolder(), "assetbundle/");
    EXPECT_EQ(Config::AssetsFolder, "GameResources/");
}

TEST(Config, UnsetDeviceFoldersNeverMeanTheFileSystemRoot) {
    Config::SetDeviceRoots("", "");
    // An empty root is replaced by "."; simply adding the slash to it would give "/".
    EXPECT_EQ(Config::GetRunningTimeStreamingAssetsPath(), "./android/");
    EXPECT_EQ(Config::GetPersistentDataPath(), "./");
}

TEST(Config, ServerBaseGetsExactlyOneSlashBeforeResource) {
    // The server base is kept here and put back at the end, so later tests don't see the made-up
    // host.
    const std::string saved = Config::strServerFileDataPath;
    Config::SetCustomServerFileDataPath("http://h:8080/x");
    EXPECT_EQ(Config::strServerFileDataPath, "http://h:8080/x/resource/");
    Config::SetCustomServerFileDataPath("http://h:8080/x/");
    EXPECT_EQ(Config::strServerFileDataPath, "http://h:8080/x/resource/");
    EXPECT_EQ(Config::GetServerListPath(), "http://h:8080/x/resource/");
    Config::SetResVersion("");
    // The version is followed by a slash even when empty, hence the double slash; "7" gives
    // android/7/.
    EXPECT_EQ(Config::GetCustomServerFileDataPath(), "http://h:8080/x/resource/android//");
    Config::SetResVersion("7");
    EXPECT_EQ(Config::GetCustomServerFileDataPath(), "http://h:8080/x/resource/android/7/");
    Config::SetResVersion("");
    Config::strServerFileDataPath = saved;
}

TEST(Config, LoadTypeDefaultsToAsynchOnFirstRead) {
    // None stands for "not chosen yet", and an earlier test may already have set a type, so it is
    // forced here.
    Config::_loadType = Config::LoadType::None;
    EXPECT_EQ(Config::loadType(), Config::LoadType::Asynch);
    Config::setLoadType(Config::LoadType::AssetsDataBase);
    EXPECT_EQ(Config::loadType(), Config::LoadType::AssetsDataBase);
    Config::setLoadType(Config::LoadType::Asynch);
}
