#pragma once
// A ribbon trail: a strip of sections that follows its object, each `height` tall and living
// `desiredTime` seconds, coloured from `startColor` to `endColor` or by colour key frames. This
// holds the settings the model importer gives a ribbon emitter; sampling the attach point and
// meshing the strip come with the model runtime, so nothing is drawn or sampled yet.
#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Vector2.h"
#include "model_format/ZivuRRibbonEmitters.h"

class RibbonTrail : public Component {
    ENGINE_COMPONENT(RibbonTrail)
    ENGINE_CLONEABLE(RibbonTrail)

public:
    // Visible runs of the ribbon: (first frame, end frame) each.
    std::vector<Vector2> keyInfos;
    // Colour key frames along the strip (0 the head, 1 the tail).
    std::vector<XFILE::Reader::XRIBBONKEYFRAMEDATA> lstKeyFrames;
    int32_t CurKey = 0;
    float height = 0.3f;
    float _time = 1.0f;
    float desiredTime = 1.0f;      // seconds a section lives
    int32_t nMaxElementCount = 0;  // cap on sections; 0 means 32
    float minDistance = 0.1f;
    float timeTransitionSpeed = 1.0f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    bool useKeyInfo = false;
};
