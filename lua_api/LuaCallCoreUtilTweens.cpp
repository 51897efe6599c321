// The tween shortcuts, and the queue of tween steps that the scripts fill and start with one call.
// Started tweens belong to the tween package, which runs them every frame; nothing here keeps them.
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "kits/tween/Tweens.h"
#include "lua_api/LuaCallCoreUtil.h"

namespace Saroq {

namespace {

using TweenPtr = std::shared_ptr<Tween>;

// Created empty on first use and never replaced.
std::vector<LuaCallCoreUtil::TweenerStep>& Steps() {
    static std::vector<LuaCallCoreUtil::TweenerStep> steps;
    return steps;
}

// The delay only when above 0, then the ease, as every tween started here gets them.
TweenPtr Shape(TweenPtr tween, float delay, int32_t ease) {
    if (delay > 0.0f) tween->setDelay(delay);
    tween->setEase(ease);
    return tween;
}

Color Opaque(const LuaCallCoreUtil::TweenerStep& s) {
    return Color(s.v1, s.v2, s.v3, 1.0f);
}

// The colour (op 1) and fade (op 2) shared by graphics, images and texts.
TweenPtr GraphicStep(Graphic* g, int op, const LuaCallCoreUtil::TweenerStep& s) {
    if (op == 1) return Tweens::color(g, Opaque(s), s.duration);
    if (op == 2) return Tweens::fade(g, s.v1, s.duration);
    return nullptr;
}

// The tween of one step, or null when the step is unusable (kind, operation or target).
TweenPtr StartStep(const LuaCallCoreUtil::TweenerStep& s) {
    Component* tar = s.tar.get();
    if (tar == nullptr) return nullptr;
    const int kind = s.type / 10;
    const int op = s.type % 10;
    switch (kind) {
        case 1: {
            auto* t = dynamic_cast<Transform*>(tar);
            if (t == nullptr) return nullptr;
            if (op == 1) return Tweens::localMove(t, {s.v1, s.v2, s.v3}, s.duration, s.snapping != 0);
            if (op == 2)
                return Tweens::rotate(t, {s.v1, s.v2, s.v3}, s.duration,
                                      Tweens::rotateModeFromCode(s.snapping));
            if (op == 3) return Tweens::scale(t, Vector3{s.v1, s.v2, s.v3}, s.duration);
            return nullptr;
        }
        case 2: {
            // Exactly a rect transform, nothing derived from one.
            if (typeid(*tar) != typeid(RectTransform)) return nullptr;
            auto* r = static_cast<RectTransform*>(tar);
            if (op == 1) return Tweens::anchorMove(r, {s.v1, s.v2}, s.duration, s.snapping != 0);
            return nullptr;
        }
        case 3: {
            auto* g = dynamic_cast<Graphic*>(tar);
            return g != nullptr ? GraphicStep(g, op, s) : nullptr;
        }
        case 4: {
            auto* image = dynamic_cast<Image*>(tar);
            if (image == nullptr) return nullptr;
            if (op == 3)
                return Tweens::value(
                    image, [image] { return image->fillAmount(); },
                    [image](float v) { image->setFillAmount(v); }, s.v1, s.duration);
            return GraphicStep(image, op, s);
        }
        case 5: {
            auto* text = dynamic_cast<Text*>(tar);
            return text != nullptr ? GraphicStep(text, op, s) : nullptr;
        }
        default:
            return nullptr;
    }
}

}  // namespace

TweenPtr LuaCallCoreUtil::DOLocalMove(Transform* target, const Vector3& endValue, float duration,
                                      bool snapping, float delay, int32_t ease) {
    return Shape(Tweens::localMove(target, endValue, duration, snapping), delay, ease);
}
TweenPtr LuaCallCoreUtil::DOScale(Transform* target, float endValue, float duration, float delay,
                                  int32_t ease) {
    return Shape(Tweens::scale(target, endValue, duration), delay, ease);
}
TweenPtr LuaCallCoreUtil::DOScale(Transform* target, const Vector3& endValue, float duration, float delay,
                                  int32_t ease) {
    return Shape(Tweens::scale(target, endValue, duration), delay, ease);
}
TweenPtr LuaCallCoreUtil::DOFade(CanvasGroup* target, float endValue, float duration, float delay,
                                 int32_t ease) {
    return Shape(Tweens::fade(target, endValue, duration), delay, ease);
}
TweenPtr LuaCallCoreUtil::DOFade(Graphic* target, float endValue, float duration, float delay, int32_t ease) {
    return Shape(Tweens::fade(target, endValue, duration), delay, ease);
}
TweenPtr LuaCallCoreUtil::DOFade(Image* target, float endValue, float duration, float delay, int32_t ease) {
    return Shape(Tweens::fade(static_cast<Graphic*>(target), endValue, duration), delay, ease);
}
TweenPtr LuaCallCoreUtil::DOFade(Text* target, float endValue, float duration, int32_t /*snapping*/,
                                 float delay, int32_t ease) {
    return Shape(Tweens::fade(static_cast<Graphic*>(target), endValue, duration), delay, ease);
}

void LuaCallCoreUtil::AddTweenStep(int32_t type, Component* tar, float duration, float delay, float v1,
                                   float v2, float v3, int32_t easeType, bool excute) {
    TweenerStep step;
    step.type = type;
    step.tar = WeakRef<Component>(tar);
    step.duration = duration;
    step.delay = delay;
    step.v1 = v1;
    step.v2 = v2;
    step.v3 = v3;
    step.easeType = easeType;
    Steps().push_back(std::move(step));
    if (excute) ExecuteTweener();
}

void LuaCallCoreUtil::ExecuteTweener() {
    std::vector<TweenerStep>& steps = Steps();
    if (steps.empty()) return;
    // Taken out first: a tween cannot run script code while it starts, but the queue is then
    // empty whatever a step does.
    std::vector<TweenerStep> run;
    run.swap(steps);
    for (const TweenerStep& s : run)
        if (TweenPtr tween = StartStep(s)) Shape(std::move(tween), s.delay, s.easeType);
}

void LuaCallCoreUtil::ClearTweenSteps() {
    Steps().clear();
}

const std::vector<LuaCallCoreUtil::TweenerStep>& LuaCallCoreUtil::TweenSteps() {
    return Steps();
}

}  // namespace Saroq
