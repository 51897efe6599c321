// Builds, from a source folder and its recipe "bundles.json", every bundle, the manifest bundle,
// the file-list bundle (and a plain "fileList.txt"), "assetslist.json" (MD5 and size of each bundle
// file) and "version.json", so that they always agree. The recipe format is in docs/formats.md.
#pragma once

#include <string>
#include <vector>

class BundlePacker {
public:
    struct Result {
        bool ok = false;
        std::string error;
        std::vector<std::string> bundleFiles;  // relative to the output folder
        size_t assetCount = 0;
    };
    static constexpr const char* kRecipe = "bundles.json";
    static Result Pack(const std::string& sourceDir, const std::string& outputDir);
};
