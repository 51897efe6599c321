// The dependency manifest of a set of bundles: for each bundle every bundle it needs, transitive,
// in a fixed order (dependencies before the bundles that need them). An unknown bundle has none.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"

class AssetBundleManifest : public Object {
public:
    using Entry = std::pair<std::string, std::vector<std::string>>;
    AssetBundleManifest(std::string name, std::vector<Entry> entries)
        : Object(std::move(name)), entries_(std::move(entries)) {}

    std::vector<std::string> getAllDependencies(std::string_view bundle) const {
        for (const auto& e : entries_) {
            if (e.first == bundle) return e.second;
        }
        return {};
    }
    std::vector<std::string> getAllAssetBundles() const {
        std::vector<std::string> out;
        for (const auto& e : entries_) out.push_back(e.first);
        return out;
    }

private:
    std::vector<Entry> entries_;
};
