/*
 * Turns calls such as "move this transform there" into value tweens and hands them to the manager,
 * which steps them. Each maker refuses a missing target, then gives start three functions: one
 * reads the property, one writes it, and one computes the value for a start value and a progress
 * e. Most makers take the last from towards; rotations and colours bring their own blend. A
 * refused call still returns a tween, already killed and unknown to the manager. The queries at
 * the end only forward to the manager.
 */
#include "kits/tween/Tweens.h"

#include <cmath>
#include <string>

#include "engine/CanvasGroup.h"
#include "engine/EngineLog.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "kits/tween/TweenManager.h"

namespace {

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
float snap(float v) {
    return std::round(v);
}
Vector3 snap(const Vector3& v) {
    return {snap(v.x), snap(v.y), snap(v.z)};
}
Vector2 snap(const Vector2& v) {
    return {snap(v.x), snap(v.y)};
}

// Builds the tween and registers it, so it is running as soon as the caller has it. The functions
// passed in hold the target as a raw pointer; giving the same target to the tween is what ties its
// life to that object.
template <class V>
Tweens::Ptr start(Object* target, float duration, std::function<V()> get, std::function<void(const V&)> set,
                  std::function<V(const V&, float)> at) {
    auto t = std::make_shared<ValueTween<V>>(target, duration, std::move(get), std::move(set), std::move(at));
    TweenManager::get().add(t);
    return t;
}

// A tween for a missing target: answered killed, so chained calls do nothing.
Tweens::Ptr missing(const char* what) {
    EngineLog::error(std::string("tween ") + what + ": the target is missing");
    auto t = std::make_shared<ValueTween<float>>(
        nullptr, 0.0f, [] { return 0.0f; }, [](const float&) {}, [](const float& s, float) { return s; });
    // Killed without having been added to the manager, so it is neither stepped nor counted. The
    // functions above are harmless fillers for the constructor.
    t->kill();
    return t;
}

// Makes the straight-line blend from the start value to a fixed end: from 2 to 10, e 0.25 gives 4.
// e is not clamped, so an overshooting ease passes the end, and 1.1 gives 10.8. A type used here
// needs a snap overload even when snapping is false, because both branches are compiled.
template <class V>
std::function<V(const V&, float)> towards(const V& to, bool snapping) {
    return [to, snapping](const V& from, float e) {
        V v = from + (to - from) * e;
        return snapping ? snap(v) : v;
    };
}

// Needs a target that is not null; both callers check it. The local flag picks which pair of
// accessors is used, and the mode picks how the turn is computed between them.
Tweens::Ptr rotation(Transform* target, const Vector3& euler, float duration, RotateMode mode, bool local) {
    std::function<Quaternion()> get;
    std::function<void(const Quaternion&)> set;
    if (local) {
        get = [target] { return target->localRotation(); };
        set = [target](const Quaternion& q) { target->setLocalRotation(q); };
    } else {
        get = [target] { return target->rotation(); };
        set = [target](const Quaternion& q) { target->setRotation(q); };
    }
    switch (mode) {
        // Blends the angles as plain numbers instead of as a rotation, so full turns survive: from
        // 0 to 720 spins twice, and a start read as 350 with an end of 10 runs back through 340
        // degrees.
        case RotateMode::FastBeyond360: {
            std::function<Vector3()> getE =
                local ? std::function<Vector3()>([target] { return target->localEulerAngles(); })
                      : std::function<Vector3()>([target] { return target->eulerAngles(); });
            std::function<void(const Vector3&)> setE =
                local ? std::function<void(const Vector3&)>(
                            [target](const Vector3& v) { target->setLocalEulerAngles(v); })
                      : std::function<void(const Vector3&)>(
                            [target](const Vector3& v) { target->setEulerAngles(v); });
            return start<Vector3>(target, duration, getE, setE, towards<Vector3>(euler, false));
        }
        // The added turn is multiplied on the left, which applies it about the fixed axes rather
        // than the object's own. Scaling the angles by e before building the quaternion keeps
        // turns beyond 360 degrees, which a blend between two quaternions would lose.
        case RotateMode::WorldAxisAdd:
            return start<Quaternion>(target, duration, get, set, [euler](const Quaternion& from, float e) {
                return Quaternion::euler(euler * e) * from;
            });
        // The same added turn multiplied on the right, so it follows the axes of the start
        // rotation.
        case RotateMode::LocalAxisAdd:
            return start<Quaternion>(target, duration, get, set, [euler](const Quaternion& from, float e) {
                return from * Quaternion::euler(euler * e);
            });
        case RotateMode::Fast:
            break;
    }
    // The end is built once and shared by every step. A slerp takes the short arc, so from 350 to
    // 10 degrees about one axis it covers 20 degrees.
    const Quaternion end = Quaternion::euler(euler);
    return start<Quaternion>(target, duration, get, set, [end](const Quaternion& from, float e) {
        return Quaternion::slerpUnclamped(from, end, e);
    });
}

}  // namespace

Tweens::Ptr Tweens::move(Transform* target, const Vector3& to, float duration, bool snapping) {
    if (!target) return missing("move");
    return start<Vector3>(
        target, duration, [target] { return target->position(); },
        [target](const Vector3& v) { target->setPosition(v); }, towards(to, snapping));
}

Tweens::Ptr Tweens::localMove(Transform* target, const Vector3& to, float duration, bool snapping) {
    if (!target) return missing("local move");
    return start<Vector3>(
        target, duration, [target] { return target->localPosition(); },
        [target](const Vector3& v) { target->setLocalPosition(v); }, towards(to, snapping));
}

Tweens::Ptr Tweens::rotate(Transform* target, const Vector3& eulerDeg, float duration, RotateMode mode) {
    if (!target) return missing("rotate");
    return rotation(target, eulerDeg, duration, mode, false);
}

Tweens::Ptr Tweens::localRotate(Transform* target, const Vector3& eulerDeg, float duration, RotateMode mode) {
    if (!target) return missing("local rotate");
    return rotation(target, eulerDeg, duration, mode, true);
}

RotateMode Tweens::rotateModeFromCode(int32_t code) {
    // The check relies on LocalAxisAdd having the highest number and on the codes having no gaps:
    // 3 is accepted, while 4 and -1 are logged and give Fast. A mode added after it must replace
    // it here.
    if (code >= 0 && code <= static_cast<int32_t>(RotateMode::LocalAxisAdd))
        return static_cast<RotateMode>(code);
    EngineLog::warning("tween rotate mode " + std::to_string(code) + " is unknown; the shortest way is used");
    return RotateMode::Fast;
}

Tweens::Ptr Tweens::scale(Transform* target, const Vector3& to, float duration) {
    if (!target) return missing("scale");
    return start<Vector3>(
        target, duration, [target] { return target->localScale(); },
        [target](const Vector3& v) { target->setLocalScale(v); }, towards(to, false));
}

Tweens::Ptr Tweens::scale(Transform* target, float uniform, float duration) {
    // The missing-target check is left to the vector overload.
    return scale(target, Vector3{uniform, uniform, uniform}, duration);
}

Tweens::Ptr Tweens::anchorMove(RectTransform* target, const Vector2& to, float duration, bool snapping) {
    if (!target) return missing("anchored move");
    return start<Vector2>(
        target, duration, [target] { return target->anchoredPosition(); },
        [target](const Vector2& v) { target->setAnchoredPosition(v); }, towards(to, snapping));
}

Tweens::Ptr Tweens::fade(CanvasGroup* target, float alpha, float duration) {
    if (!target) return missing("fade");
    return start<float>(
        target, duration, [target] { return target->alpha(); },
        [target](const float& a) { target->setAlpha(a); }, towards(alpha, false));
}

Tweens::Ptr Tweens::fade(Graphic* target, float alpha, float duration) {
    if (!target) return missing("fade");
    // Each step reads the current colour again and replaces only its alpha, so red, green and blue
    // changed elsewhere during the fade are kept.
    return start<float>(
        target, duration, [target] { return target->color().a; },
        [target](const float& a) {
            Color c = target->color();
            c.a = a;
            target->setColor(c);
        },
        towards(alpha, false));
}

Tweens::Ptr Tweens::color(Graphic* target, const Color& to, float duration) {
    if (!target) return missing("colour");
    // Writes the whole colour including alpha, so a fade running on the same graphic competes with
    // it for the alpha, and the later write in a frame shows.
    return start<Color>(
        target, duration, [target] { return target->color(); },
        [target](const Color& c) { target->setColor(c); },
        [to](const Color& from, float e) { return Color::lerpUnclamped(from, to, e); });
}

Tweens::Ptr Tweens::value(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                          float duration) {
    // An empty getter or setter is refused like a missing owner, since calling an empty
    // std::function throws.
    if (!owner || !get || !set) return missing("value");
    return start<float>(
        owner, duration, std::move(get), [set = std::move(set)](const float& v) { set(v); },
        towards(to, false));
}

std::shared_ptr<TweenSequence> Tweens::sequence() {
    // The sequence is registered while still empty. Fill it before a pass starts it, because its
    // builder calls are refused from then on.
    auto s = std::make_shared<TweenSequence>();
    TweenManager::get().add(s);
    return s;
}

int Tweens::playingCount() {
    return TweenManager::get().playingCount();
}

int Tweens::kill(const Object* target, bool complete) {
    // A null target matches nothing and answers 0; it does not select the tweens that have no
    // target.
    return TweenManager::get().killTarget(target, complete);
}

int Tweens::killAll(bool complete) {
    return TweenManager::get().killAll(complete);
}
