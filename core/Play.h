#pragma once
// Walk-mask viewer for map debugging: lays a copy of `cube` on every walkable cell of a window of
// the mask when it starts.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Vector2.h"

class SceneObject;
class Texture2D;

class Play : public Behaviour {
    ENGINE_COMPONENT(Play)
    ENGINE_CLONEABLE(Play)

public:
    WeakRef<Texture2D> walkMask;
    WeakRef<SceneObject> cube;

    void onStarted() override;

    static Vector2 Translate(const Vector2& v, const Vector2& dim) { return Vector2{dim.x - v.y - 1, v.x}; }
};
