// Script binding of the tween shortcuts and batched tween steps, the tween handle they answer and
// the canvas group a fade takes.
#include "core/Logger.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "kits/tween/Tween.h"
#include "lua/LuaCallable.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaException.h"
#include "lua/LuaFunction.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"

namespace LuaCallCoreUtilBindings {

namespace {
using U = Saroq::LuaCallCoreUtil;
}  // namespace

void BindTweenClasses(LuaEnv& env) {
    LuaClass<CanvasGroup>(env, "CanvasGroup")
        .Base<Component>()
        .Property(
            "alpha", [](CanvasGroup& g) { return g.alpha(); },
            [](CanvasGroup& g, float a) { g.setAlpha(a); });
    // What a script does with a tween it was handed: ask after it, end it, or hear it complete.
    LuaClass<Tween>(env, "Tween")
        .Property("duration", [](Tween& t) { return t.duration(); })
        .Property("delay", [](Tween& t) { return t.delay(); })
        .Property("ease", [](Tween& t) { return static_cast<int32_t>(t.ease()); })
        .Property("elapsed", [](Tween& t) { return t.elapsed(); })
        .Method("IsActive", [](Tween& t) { return t.isActive(); })
        .Method("IsPlaying", [](Tween& t) { return t.isPlaying(); })
        .Method("IsComplete", [](Tween& t) { return t.isComplete(); })
        .Method("Kill", [](Tween& t, bool complete) { t.kill(complete); })
        .Method("Complete", [](Tween& t) { t.complete(); })
        // nil removes the callback. The tween package runs it from the frame loop, where a script
        // error has nowhere to go: it is logged, and the frame goes on.
        .Method("OnComplete", [](Tween& t, const LuaFunction& fn) {
            if (!fn.IsValid()) {
                t.onComplete(nullptr);
                return;
            }
            t.onComplete([fn] {
                if (!fn.IsValid()) return;  // its environment was disposed
                try {
                    fn.Call();
                } catch (const LuaException& e) {
                    Logger::LogError("Tween.OnComplete: " + e.LogText());
                }
            });
        });
}

void BindTweens(LuaClass<U>& c) {
    using ScaleBy = std::shared_ptr<Tween> (*)(Transform*, float, float, float, int32_t);
    using ScaleTo = std::shared_ptr<Tween> (*)(Transform*, const Vector3&, float, float, int32_t);
    using FadeGroup = std::shared_ptr<Tween> (*)(CanvasGroup*, float, float, float, int32_t);
    using FadeGraphic = std::shared_ptr<Tween> (*)(Graphic*, float, float, float, int32_t);
    using FadeImage = std::shared_ptr<Tween> (*)(Image*, float, float, float, int32_t);
    using FadeText = std::shared_ptr<Tween> (*)(Text*, float, float, int32_t, float, int32_t);
    c.Static("DOLocalMove", &U::DOLocalMove)
        // A number is the uniform scale, a table the vector.
        .Static("DOScale", LuaOverloads(static_cast<ScaleBy>(&U::DOScale), static_cast<ScaleTo>(&U::DOScale)))
        // The most derived kinds first; a text takes one argument more (its unused snapping).
        .Static("DOFade",
                LuaOverloads(static_cast<FadeText>(&U::DOFade), static_cast<FadeImage>(&U::DOFade),
                             static_cast<FadeGraphic>(&U::DOFade), static_cast<FadeGroup>(&U::DOFade)))
        .Static("AddTweenStep", &U::AddTweenStep)
        .Static("ExecuteTweener", &U::ExecuteTweener)
        .Static("ClearTweenSteps", &U::ClearTweenSteps);
}

}  // namespace LuaCallCoreUtilBindings
