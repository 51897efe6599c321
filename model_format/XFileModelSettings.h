#pragma once
// Per-model renderer settings of imported skinned meshes that differ from the defaults. Shipped as
// a data asset of type "XFileSpecialConfig" whose bytes are the JSON object
// {"datas": [{"filename", "useChangeQuality": [..], "useChangeQuality2": [..],
// "updateWhenOffscreen": [..]}, ...]} (see docs/model-import.md).
#include <map>
#include <string>
#include <vector>

class Object;

namespace XFILE {

// One model's entry, keyed by its path without "xmodel/" and ".x2" (for example heroes/h1).
struct XFData {
    std::string filename;
    std::vector<std::string> useChangeQuality;     // mesh objects skinned with one bone
    std::vector<std::string> useChangeQuality2;    // mesh objects skinned with two bones
    std::vector<std::string> updateWhenOffscreen;  // mesh objects not updated while off screen

    bool HasAnyList() const {
        return !useChangeQuality.empty() || !useChangeQuality2.empty() || !updateWhenOffscreen.empty();
    }
};

class XFileSpecialConfig {
public:
    static constexpr const char* kTypeName = "XFileSpecialConfig";

    std::vector<XFData> datas;

    // One entry per element with a file name, in list order; a later element of the same file
    // name replaces the earlier.
    std::map<std::string, XFData> ToDictionary() const;
    // Replaces the list by the entries of `dic` that have at least one non-empty list.
    void ToList(const std::map<std::string, XFData>* dic);

    // Reads a data asset of this type; false (logged when the asset is of this type but damaged)
    // for anything else.
    static bool FromAsset(const Object* asset, XFileSpecialConfig& out);
    static bool Parse(std::string_view json, XFileSpecialConfig& out, std::string& error);
    std::string ToJson() const;
};

}  // namespace XFILE
