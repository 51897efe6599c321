/*
 * Switches the scene object on or off by looking the current animation up in a list.
 */
#include "model_runtime/ShowOrHideTool.h"

#include <algorithm>

#include "engine/SceneObject.h"

void ShowOrHideTool::Init() {
    sceneObject()->setActive(defaultShow);
}

void ShowOrHideTool::SetNowAnimation(const std::string& ani) {
    nowAnimation = ani;
    SetShowOrHide();
}

void ShowOrHideTool::SetShowOrHide() {
    // Without a list or a name the part keeps its last state; an empty list still counts as one.
    if (!animationList || nowAnimation.empty()) return;
    const bool listed =
        std::find(animationList->begin(), animationList->end(), nowAnimation) != animationList->end();
    sceneObject()->setActive(listed ? isShow : !isShow);
}
