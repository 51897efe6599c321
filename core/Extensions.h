#pragma once
// Setters for transforms (whole values or one axis at a time; angles in degrees) and for scene
// objects (activation and layer, acting only on change). A null transform or object is ignored.
#include <string_view>

#include "engine/Math.h"

class SceneObject;
class Transform;

class Extensions {
public:
    static void ESetPosition(Transform* t, const Vector3& v);
    static void ESetPosition(Transform* t, float x, float y, float z);
    static void ESetPositionX(Transform* t, float x);
    static void ESetPositionY(Transform* t, float y);
    static void ESetPositionZ(Transform* t, float z);

    static void ESetLocalPosition(Transform* t, const Vector3& v);
    static void ESetLocalPosition(Transform* t, float x, float y, float z);
    static void ESetLocalPositionX(Transform* t, float x);
    static void ESetLocalPositionY(Transform* t, float y);
    static void ESetLocalPositionZ(Transform* t, float z);

    static void ESetLocalScale(Transform* t, const Vector3& v);
    static void ESetLocalScale(Transform* t, float x, float y, float z);
    static void ESetLocalScaleX(Transform* t, float x);
    static void ESetLocalScaleY(Transform* t, float y);
    static void ESetLocalScaleZ(Transform* t, float z);

    static void ESetEulerAngles(Transform* t, const Vector3& v);
    static void ESetEulerAngles(Transform* t, float x, float y, float z);
    static void ESetEulerAnglesX(Transform* t, float x);
    static void ESetEulerAnglesY(Transform* t, float y);
    static void ESetEulerAnglesZ(Transform* t, float z);

    static void ESetLocalEulerAngles(Transform* t, const Vector3& v);
    static void ESetLocalEulerAngles(Transform* t, float x, float y, float z);
    static void ESetLocalEulerAnglesX(Transform* t, float x);
    static void ESetLocalEulerAnglesY(Transform* t, float y);
    static void ESetLocalEulerAnglesZ(Transform* t, float z);

    static void ESetRotation(Transform* t, const Quaternion& q);
    static void ESetRotation(Transform* t, const Vector3& euler);
    static void ESetRotation(Transform* t, float x, float y, float z);
    static void ESetLocalRotation(Transform* t, const Quaternion& q);
    static void ESetLocalRotation(Transform* t, const Vector3& euler);
    static void ESetLocalRotation(Transform* t, float x, float y, float z);

    // Activates only when the object's own flag differs (not its state in the hierarchy).
    static void ESetActive(SceneObject* obj, bool isactive);
    // Nothing for a negative layer or the object's current one; else sets it, and with fixchild
    // that of every descendant, active or not.
    static void ESetLayer(SceneObject* obj, int layer, bool fixchild);
    // By layer name; an unknown name is -1, so nothing changes.
    static void ESetLayer(SceneObject* obj, std::string_view layername, bool fixchild);

    // The legacy animation component's state of that name, or null (also for a null component).
    // Written against the component's look-up of a clip state by name, state(name), so it serves
    // whichever legacy animation component the engine offers.
    template <class Animation>
    static auto GetAnimationState(Animation* animation, std::string_view stateName)
        -> decltype(animation->state(stateName)) {
        if (animation == nullptr) return nullptr;
        return animation->state(stateName);
    }

    // The value under key, or the default value (0 or null) when absent.
    template <class Map>
    static typename Map::mapped_type GetValue(const Map& map, const typename Map::key_type& key) {
        auto it = map.find(key);
        return it == map.end() ? typename Map::mapped_type{} : it->second;
    }

private:
    static void SetLayerDeep(SceneObject* obj, int layer);
};
