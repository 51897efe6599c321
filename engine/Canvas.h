// The root of a piece of interface: how it is placed (over the screen, before a camera, or in the
// world), its draw order among canvases and its scale. Graphics below it draw, and take ray casts,
// through it.
#pragma once

#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"

class RectTransform;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
    ENGINE_COMPONENT(Canvas)
    ENGINE_CLONEABLE(Canvas)
public:
    CanvasRenderMode renderMode() const { return renderMode_; }
    void setRenderMode(CanvasRenderMode m) { renderMode_ = m; }
    // The camera a camera-space or world-space canvas is seen through (weakly held).
    Camera* camera() const { return camera_.get(); }
    void setCamera(Camera* camera) { camera_.reset(camera); }

    // Draw order among canvases: higher draws later, on top.
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    // A nested canvas uses its own sorting order only when it overrides its root's.
    bool overrideSorting() const { return overrideSorting_; }
    void setOverrideSorting(bool on) { overrideSorting_ = on; }
    // Interface units to screen pixels; refused unless positive and finite.
    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float f);
    // How far in front of its camera a camera canvas stands, in world units; refused unless
    // positive and finite.
    float planeDistance() const { return planeDistance_; }
    void setPlaneDistance(float d);

    // The sorting order this canvas draws with (its own, or its root's).
    int effectiveSortingOrder() const;
    // The nearest enabled canvas above this one, or null for a root canvas.
    Canvas* parentCanvas() const;
    bool isRootCanvas() const { return parentCanvas() == nullptr; }
    Canvas* rootCanvas();
    RectTransform* rectTransform() const;

    // Whether screen pixels are this canvas's world units: overlay canvases, and camera canvases
    // without a camera, which the display shows as overlays.
    bool usesScreenCoordinates() const;
    // A screen-space root canvas covers the whole screen: places its rect transform so, at the
    // current screen size and scale factor. A camera canvas stands, facing the camera, at its
    // plane distance and fills the camera's view there, so a pixel's ray through the camera meets
    // the canvas where an overlay would have that pixel.
    void fitToScreen();
    // The camera that sees a root canvas from the world: the camera of a camera canvas that has
    // one, the event camera of a world canvas; null for canvases drawn over the screen.
    Camera* viewingCamera() const;

    // The canvases live now (created, active and enabled), in the order they were enabled.
    static std::vector<Canvas*> liveCanvases();

    // The nearest enabled canvas on the object or above it.
    static Canvas* enclosing(const SceneObject* object);

    void onEnabled() override;
    void onDisabled() override;
    // A copy sees through the copy of its camera when the camera was copied with it.
    void remapReferences(const CloneMap& map) override;

private:
    CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenSpaceOverlay;
    WeakRef<Camera> camera_;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1.0f;
    float planeDistance_ = 100.0f;
};
