#pragma once
// Names of the files a resource build writes, and the version comparison a build uses to decide
// whether its output is newer than what it replaces. Nothing at run time depends on them.
#include <string>

class BuildUtils {
public:
    static constexpr const char* VersionFileName = "version.json";
    static constexpr const char* AssetsListFileName = "assetslist.json";
    static constexpr const char* LocalAssetsListFileName = "local_assetslist.json";
    static constexpr const char* FileListFileName = "fileList.txt";
    static constexpr const char* RecipeFileName = "bundles.json";
    static constexpr const char* ManifestAssetName = "AssetBundleManifest";
    static constexpr const char* ScriptEntryFileName = "LuaScripts/GameMain.bytes";

    // True when newVersion is above curVersion, comparing the first three dot-separated integer
    // parts in order. A missing part, or one that is not a whole number, counts as 0; later parts
    // are ignored.
    static bool CheckIsNewVersion(const std::string& curVersion, const std::string& newVersion);
};
