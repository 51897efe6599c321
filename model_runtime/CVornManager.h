#pragma once
// The model component every hero, monster, bullet and effect model carries. For now it holds the
// model's action list and answers look-ups by action name; animation, effect tracks, attach
// points and material effects join it with the model runtime.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

class CVornManager : public Component {
    ENGINE_COMPONENT(CVornManager)
    ENGINE_CLONEABLE(CVornManager)

public:
    // One action of a model: frame numbers at 30 frames per second.
    struct AniSquene {
        std::string name;
        std::string clip;
        int32_t startFrame = 0;
        int32_t EndFrame = 0;
    };

    // The first action named exactly `name` (case-sensitive), or null.
    const AniSquene* GetAniSquene(std::string_view name);

    // Replaces the action list (the model importer and the bundle templates fill it).
    void SetAniSquenes(std::vector<AniSquene> actions) { m_aniSquenes = std::move(actions); }
    const std::vector<AniSquene>& AniSquenes() const { return m_aniSquenes; }

private:
    std::vector<AniSquene> m_aniSquenes;
};
