#pragma once
// Camera pictures shown by raw images of the interface: UIRenderImage (a camera, say one looking
// at a 3D model, draws into a temporary texture its raw image shows) and FishEyeRawImage (the
// interface camera draws into a texture the size of the raw image, so the whole interface shows
// through it and its fish-eye filter).
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RawImage.h"
#include "engine/RenderTexture.h"

class UIRenderImage : public Behaviour {
    ENGINE_COMPONENT(UIRenderImage)
    ENGINE_CLONEABLE(UIRenderImage)
public:
    int width = 512;
    int height = 512;
    int depth = 0;  // depth-buffer bits
    WeakRef<Camera> camera;
    WeakRef<RawImage> rawImage;
    WeakRef<RenderTexture> renderTexture;

    void onCreated() override;
    void onDestroyed() override;
    void remapReferences(const CloneMap& map) override;

    UIRenderImage() = default;
    // A copy takes its own texture when it is created.
    UIRenderImage(const UIRenderImage& o)
        : Behaviour(o), width(o.width), height(o.height), depth(o.depth), camera(o.camera) {}
};

class FishEyeRawImage : public Behaviour {
    ENGINE_COMPONENT(FishEyeRawImage)
    ENGINE_CLONEABLE(FishEyeRawImage)
public:
    WeakRef<Camera> uiCamera;
    WeakRef<RawImage> rawImage;
    WeakRef<RenderTexture> renderTexture;

    void onStarted() override;
    // Destroys the texture; the camera keeps it as its (now empty) target reference.
    void onDestroyed() override;
    void remapReferences(const CloneMap& map) override;

    FishEyeRawImage() = default;
    FishEyeRawImage(const FishEyeRawImage& o) : Behaviour(o), uiCamera(o.uiCamera) {}
};
