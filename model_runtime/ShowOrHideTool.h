#pragma once
// Shows or hides a part of a model by the model's current animation: while the animation is one of
// `animationList` the part is shown when `isShow` (hidden otherwise), and the reverse for any other
// animation. The model component sets it up and hands it every change of animation.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "model_runtime/CVornManager.h"

class ShowOrHideTool : public Component, public IVornShowOrHide {
    ENGINE_COMPONENT(ShowOrHideTool)
    ENGINE_CLONEABLE(ShowOrHideTool)

public:
    bool defaultShow = false;
    bool isShow = false;
    // Absent (no list set on the template): the tool never changes the part after Init.
    std::optional<std::vector<std::string>> animationList;
    std::string nowAnimation;

    // The part shown when defaultShow, else hidden.
    void Init() override;
    void SetNowAnimation(const std::string& ani) override;
    void SetShowOrHide();
};
