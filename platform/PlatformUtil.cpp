/*
 * Works out the usable screen rectangle from three integers asked of the Android activity.
 */
#include "platform/PlatformUtil.h"

#include "engine/EngineLog.h"
#include "engine/Screen.h"
#include "sdk/JavaBridge.h"

namespace {
// Throws on an answer of the wrong type, so that SafeArea handles it in the same catch as a failed
// call.
int32_t Ask(JavaActivity& a, const char* method) {
    JavaResult r = a.call(method, {}, JavaType::Int);
    if (const int32_t* v = std::get_if<int32_t>(&r)) return *v;
    throw JavaException(std::string("ClassCastException: the answer of ") + method + " is not int");
}
}  // namespace

Rect PlatformUtil::SafeArea() {
    const float W = static_cast<float>(Screen::width());
    const float H = static_cast<float>(Screen::height());
    const Rect whole(0, 0, W, H);
    int32_t s = 0, dw = 0, dh = 0;
    try {
        std::shared_ptr<JavaActivity> activity = JavaBridge::currentActivity();
        if (!activity) throw JavaException("NullPointerException: there is no current activity");
        s = Ask(*activity, "getShrinkSize");
        dw = Ask(*activity, "getDisplayWidth");
        dh = Ask(*activity, "getDisplayHeight");
    } catch (const std::exception& e) {
        EngineLog::error(std::string("call android: SafeArea ") + e.what());
        return whole;
    }
    // Both sides are divisors below, so zero has to be ruled out first.
    if (dw <= 0 || dh <= 0) {
        EngineLog::error("SafeArea: the display size " + std::to_string(dw) + " x " + std::to_string(dh) +
                         " cannot be used; the whole screen is safe");
        return whole;
    }
    const ScreenOrientation o = Screen::orientation();
    const float fdw = static_cast<float>(dw), fdh = static_cast<float>(dh);
    if (o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight) {
        // Doubles in 64 bits so that a huge inset cannot overflow. With dh = 2400 an inset of 1199
        // passes and 1200 is refused, as nothing would remain between the two ends.
        if (s < 0 || 2 * static_cast<int64_t>(s) >= dh) {
            EngineLog::error("SafeArea: the inset " + std::to_string(s) + " does not fit a display side of " +
                             std::to_string(dh) + "; the whole screen is safe");
            return whole;
        }
        const float fs = static_cast<float>(s);
        // The inset is taken off both ends. With W = 1200, dh = 2400 and s = 100 the scale is 0.5,
        // giving x = 50 and width 1100.
        return Rect(W / fdh * fs, 0, W / fdh * (fdh - 2 * fs), H / fdw * fdw);
    }
    return Rect(0, 0, W / fdw * fdw, H / fdh * fdh);
}
