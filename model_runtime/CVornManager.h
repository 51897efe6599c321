#pragma once
// The model component every hero, monster, bullet and effect model carries. For now it holds what
// the model importer sets (resource kind, frame count, the action list with its clips, the
// build-complete flag) and answers look-ups by action name; animation, effect tracks, attach
// points and material effects join it with the model runtime.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Component.h"

class CVornManager : public Component {
    ENGINE_COMPONENT(CVornManager)
    ENGINE_CLONEABLE(CVornManager)

public:
    // Where the model came from: built from a model file, or a bundle template.
    enum ResourceType : int32_t { FROMDATA = 0, FROMPREFAB = 1 };

    // One action of a model: frame numbers at 30 frames per second.
    struct AniSquene {
        std::string _AniName;  // the action name as stored
        std::string clip;      // the clip's name
        int32_t startFrame = 0;
        int32_t EndFrame = 0;
        WeakRef<AnimationClip> _Clip;  // shared asset; set by the importer
    };

    ResourceType _ResourceType = FROMPREFAB;
    int32_t FrameCount = 0;
    std::vector<AniSquene> _AniManeger;
    bool _buildcomplate = false;

    // The first action named exactly `name` (case-sensitive), or null.
    const AniSquene* GetAniSquene(std::string_view name);

    // Replaces the action list (the model importer and the bundle templates fill it).
    void SetAniSquenes(std::vector<AniSquene> actions) { _AniManeger = std::move(actions); }
    const std::vector<AniSquene>& AniSquenes() const { return _AniManeger; }
};
