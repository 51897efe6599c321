// The tween package: tweens of transforms and interface objects, sequences, and the package-wide
// queries. Every tween starts playing at once (after its delay) and is run once per frame by the
// frame loop (see TweenManager for the exact frame rules); set its delay, ease and loops right
// after making it. The default ease is Eases::kDefault.
//
// A tween made for a missing target is answered already killed (and logged), so chained calls
// on it do nothing. A tween whose target is destroyed while it plays is killed without its
// on-complete callback.
#pragma once

#include <functional>
#include <memory>

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "kits/tween/Tween.h"
#include "kits/tween/TweenSequence.h"

class CanvasGroup;
class Graphic;
class RectTransform;
class Transform;

// How a rotation tween turns. The numbers are the codes scripts pass.
enum class RotateMode : int32_t {
    Fast = 0,           // the shortest way to the end rotation (never more than 180 degrees)
    FastBeyond360 = 1,  // each Euler angle from its start value to the given value, full turns too
    WorldAxisAdd = 2,   // adds the given Euler angles about the world axes
    LocalAxisAdd = 3,   // adds the given Euler angles about the object's own axes
};

class Tweens {
public:
    using Ptr = std::shared_ptr<Tween>;

    // Snapping rounds every component to a whole number (half away from zero) at every step.
    static Ptr move(Transform* target, const Vector3& to, float duration, bool snapping = false);
    static Ptr localMove(Transform* target, const Vector3& to, float duration, bool snapping = false);
    // To world (rotate) or local (localRotate) Euler angles in degrees.
    static Ptr rotate(Transform* target, const Vector3& eulerDeg, float duration,
                      RotateMode mode = RotateMode::Fast);
    static Ptr localRotate(Transform* target, const Vector3& eulerDeg, float duration,
                           RotateMode mode = RotateMode::Fast);
    // A rotate-mode code from a script; an unknown code gives Fast (logged).
    static RotateMode rotateModeFromCode(int32_t code);
    static Ptr scale(Transform* target, const Vector3& to, float duration);
    static Ptr scale(Transform* target, float uniform, float duration);
    static Ptr anchorMove(RectTransform* target, const Vector2& to, float duration, bool snapping = false);
    static Ptr fade(CanvasGroup* target, float alpha, float duration);
    // The alpha of a graphic's colour (images and texts are graphics).
    static Ptr fade(Graphic* target, float alpha, float duration);
    static Ptr color(Graphic* target, const Color& to, float duration);
    // Any float of an object through a getter and a setter (an image's fill amount, for one).
    // The tween lives as long as owner does.
    static Ptr value(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                     float duration);

    static std::shared_ptr<TweenSequence> sequence();

    // Tweens and sequences playing now (delayed ones included; children of sequences not).
    static int playingCount();
    // Kills every tween of a target (completing them first when asked); answers how many.
    static int kill(const Object* target, bool complete = false);
    static int killAll(bool complete = false);
};
