#pragma once
// Records of the two scene data assets: the objects a scene is built from with their light-map
// data, and the light-map data of a scene's renderers. Nothing in the client reads them yet.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

struct SceneObjLightMapInfo {
    std::string rendPath;
    int32_t lightMapIndex = 0;
    Vector4 lightmapScaleOffset;
};

struct SceneLightMapInfo {
    std::string lightmapColor;
    std::string lightmapDir;
    std::string shadowMask;
};

struct SceneDataInfo {
    int32_t index = 0;
    std::string objectname;
    std::string assetpath;
    Vector3 localposition;
    Vector3 localscale;
    Quaternion localrotation;
    int32_t layer = 0;
    int32_t parentIndex = 0;
    std::vector<SceneObjLightMapInfo> sceneObjLightMapInfos;
};

struct SceneDataConfig {
    std::vector<SceneLightMapInfo> sceneLightMapInfos;
    std::vector<SceneDataInfo> sceneDataInfos;
};

struct SceneLightMapDataConfig {
    std::vector<SceneObjLightMapInfo> sceneObjLightMapInfos;
};
