// One thing under a pointer: an interface graphic, or an object found by another ray caster
// (colliders). Results are made afresh for every ray cast; the references are weak, so a result
// kept in pointer event data reads null once its object is destroyed.
#pragma once

#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class Camera;
class Canvas;
class Component;
class Graphic;
class SceneObject;

struct RaycastResult {
    WeakRef<SceneObject> object;  // the object hit: the graphic's or the collider's
    WeakRef<Graphic> graphic;     // interface hits only
    WeakRef<Canvas> canvas;       // the canvas the graphic draws through (interface hits)
    WeakRef<Component> collider;  // hits of other ray casters (colliders); null for graphics
    WeakRef<Camera> camera;       // the event camera; null for what is drawn over the screen
    int sortingOrder = 0;         // the canvas's effective sorting order (0 for colliders)
    int depth = 0;                // draw order among the graphics of all canvases: higher is in front
    float distance = 0.0f;        // along the camera's ray, world units (0 over the screen)
    Vector3 worldPosition;        // where the ray met the hit (the screen point for overlays)
    Vector3 worldNormal;          // facing the camera; zero when unknown
    Vector2 screenPosition;       // the screen point cast
    bool overlay = true;          // drawn over the screen rather than seen through a camera

    // Whether the hit object is still there.
    bool isValid() const;
};
