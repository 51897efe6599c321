#pragma once
// The four game-over camera roads (one per viewer side and losing side) and the data asset that
// carries them. The asset is a data asset of type "BezierDataConfig" whose bytes are JSON (see
// docs/formats.md).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Vector3.h"

class Object;

namespace Saroq {

struct BezierData {
    std::vector<Vector3> wayPoint_Blue2Red;   // viewer side 1, losing side not 1
    std::vector<Vector3> wayPoint_Blue2Blue;  // viewer side 1, losing side 1
    std::vector<Vector3> wayPoint_Red2Red;    // viewer of another side, losing side not 1
    std::vector<Vector3> wayPoint_Red2Blue;   // viewer of another side, losing side 1
    // How many trailing points of every road are shake points (used truncated).
    float time = 0;
};

class BezierDataConfig {
public:
    static constexpr std::string_view kTypeName = "BezierDataConfig";

    BezierData data;

    void SetBlueRoadList(const std::vector<Vector3>& list, bool isRed);
    void SetRedRoadList(const std::vector<Vector3>& list, bool isBlue);

    // Reads the JSON form; false with a reason (and `out` untouched) on anything malformed.
    static bool Parse(std::string_view json, BezierDataConfig& out, std::string& error);
    std::string ToJson() const;
    // The configuration carried by a loaded asset: false (logged) unless it is a data asset of
    // this type with well-formed bytes.
    static bool FromAsset(const Object* asset, BezierDataConfig& out);
};

}  // namespace Saroq
