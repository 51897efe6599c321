#pragma once
// The frame-keyed tracks of a built mesh or billboard: visibility, texture scrolling, atlas tiles,
// colour and dissolve keys, one entry per frame of the model's timeline. The importer fills them;
// binding them to the part's renderer and applying a frame come with the model runtime, so for
// now they are plain data that template copies copy.
#include <cstdint>
#include <vector>

#include "engine/Color.h"

namespace XVornEffectManager {

// Whether the part shows at a frame.
struct CVornEffectMeshVisible {
    std::vector<bool> bVisible;  // empty: no visibility keys (always shown)
    int32_t _count = -1;
    bool bActive = false;
};

enum class EffWrapMode : int32_t { REPEATE = 0, CLAMP = 1 };

// Texture scrolling: steady speeds, or one offset per frame.
struct CVornEffectMeshUV {
    float fUSpeed = 0.0f;
    float fVSpeed = 0.0f;
    std::vector<float> offestX;
    std::vector<float> offestY;
    EffWrapMode _WrapMode = EffWrapMode::REPEATE;
    bool bActive = false;
};

// Atlas playback: tile counts across and down; the shader steps through the tiles.
struct CVornEffectMeshFrameByFrame {
    int32_t flipX = 1;
    int32_t flipY = 1;
    float speed = 0.0f;
    int32_t FrameIndex = 0;
    bool bActive = false;
};

// Colour per frame, or one static colour.
struct CVornEffectMeshColor {
    std::vector<Color> _Color;
    Color _DefaultColor;
    bool bActive = false;
};

// Dissolve threshold per frame.
struct CVornEffectMeshDissolve {
    std::vector<float> _Dissolve;
    bool bActive = false;
};

}  // namespace XVornEffectManager
