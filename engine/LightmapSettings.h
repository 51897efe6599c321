// The scene's lightmaps: per lightmap its colour and direction textures (held weakly). Renderers
// refer to them by index (Renderer::lightmapIndex). Emptied by the engine reset.
#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/Texture.h"

struct LightmapData {
    WeakRef<Texture2D> color;
    WeakRef<Texture2D> direction;
};

class LightmapSettings {
public:
    static const std::vector<LightmapData>& lightmaps();
    static void setLightmaps(std::vector<LightmapData> maps);
};
