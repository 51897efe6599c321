// A camera: how the world is seen from its object's position and rotation (scale plays no part),
// and the conversions between world, viewport and screen points. Viewport points run from (0, 0)
// at the bottom left to (1, 1) at the top right; screen points are pixels of the camera's target
// (its render texture, or the screen); the z of both is the distance in front of the camera
// along its forward axis, in world units. Headless: nothing is drawn.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ray.h"
#include "engine/RenderTexture.h"
#include "engine/Vector3.h"

// Bits of Camera::depthTextureMode: which extra buffers the camera makes for its shaders.
struct DepthTextureMode {
    static constexpr uint8_t None = 0;
    static constexpr uint8_t Depth = 1;
    static constexpr uint8_t DepthNormals = 2;
    static constexpr uint8_t MotionVectors = 4;
    static constexpr uint8_t All = 7;
};

class CommandBuffer;
struct Matrix4x4;

// The points of a camera's drawing at which its command buffers run.
enum class CameraStage : uint8_t {
    BeforeOpaque = 0,
    AfterOpaque = 1,
    BeforeTransparent = 2,
    AfterTransparent = 3,
    AfterHaloAndLensFlares = 4,
    BeforePostEffects = 5,
    AfterPostEffects = 6,
    AfterEverything = 7,
};

class Camera : public Behaviour {
    ENGINE_COMPONENT(Camera)
    ENGINE_CLONEABLE(Camera)
public:
    Camera() = default;
    Camera(const Camera&) = default;  // a copy joins the live cameras when its own object does
    ~Camera() override;

    // The main camera: of the cameras marked main whose hooks run (enabled, on an object active in
    // the hierarchy), the one that came alive first; null when there is none.
    static Camera* main();
    // Marks the camera as a candidate for main(); off by default.
    bool isMain() const { return isMain_; }
    void setMain(bool on) { isMain_ = on; }

    // Vertical, in degrees; kept within [1e-5, 179]. NaN is refused.
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees);
    // Width over height: the value set, else that of the target (render texture or screen).
    float aspect() const;
    // Refused (with an error) unless positive and finite; resetAspect follows the target again.
    void setAspect(float aspect);
    void resetAspect() { aspect_ = 0.0f; }
    float nearClipPlane() const { return near_; }
    float farClipPlane() const { return far_; }
    // Non-finite values are refused.
    void setNearClipPlane(float distance);
    void setFarClipPlane(float distance);
    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool on) { orthographic_ = on; }
    // Half the height of the view in world units, when orthographic; refused unless positive.
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float size);
    // Layers (bit n for layer n) the camera sees; all by default.
    int32_t cullingMask() const { return cullingMask_; }
    void setCullingMask(int32_t mask) { cullingMask_ = mask; }
    // Null: the camera draws to the screen. Held weakly (a destroyed texture reads null).
    RenderTexture* targetTexture() const { return target_.get(); }
    void setTargetTexture(RenderTexture* texture) { target_.reset(texture); }
    // DepthTextureMode bits; unknown bits are refused.
    uint8_t depthTextureMode() const { return depthTextureMode_; }
    void setDepthTextureMode(uint8_t bits);

    // The size of the target in pixels.
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 worldToViewportPoint(const Vector3& world) const;
    Vector3 viewportToWorldPoint(const Vector3& viewport) const;
    Vector3 worldToScreenPoint(const Vector3& world) const;
    Vector3 screenToWorldPoint(const Vector3& screen) const;
    Vector3 viewportToScreenPoint(const Vector3& viewport) const;
    Vector3 screenToViewportPoint(const Vector3& screen) const;
    // The ray from the near plane through the point (z is ignored): away from the camera's
    // position when perspective, along its forward axis when orthographic.
    Ray viewportPointToRay(const Vector3& viewport) const;
    Ray screenPointToRay(const Vector3& screen) const;

    // World to camera space: the camera at the origin looking down its negative z axis (x right,
    // y up); the object's scale plays no part.
    Matrix4x4 worldToCameraMatrix() const;
    // Camera space to clip space (depth -1 at the near plane, 1 at the far), perspective or
    // orthographic. GpuDraws::gpuProjectionMatrix gives the GPU's form.
    Matrix4x4 projectionMatrix() const;

    // Command buffers run at a stage, in the order added (held weakly; one buffer may be added once
    // per stage, a second add is ignored).
    void addCommandBuffer(CameraStage stage, CommandBuffer* buffer);
    void removeCommandBuffer(CameraStage stage, CommandBuffer* buffer);
    void removeAllCommandBuffers();
    std::vector<CommandBuffer*> commandBuffers(CameraStage stage) const;

    void onEnabled() override;
    void onDisabled() override;

private:
    // Half the view's width and height at one unit in front (perspective) or in all (orthographic).
    void halfExtents(float& halfWidth, float& halfHeight) const;

    float fieldOfView_ = 60.0f;
    float aspect_ = 0.0f;  // 0: follow the target
    float near_ = 0.3f;
    float far_ = 1000.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    int32_t cullingMask_ = -1;
    WeakRef<RenderTexture> target_;
    uint8_t depthTextureMode_ = DepthTextureMode::None;
    std::vector<std::pair<CameraStage, WeakRef<CommandBuffer>>> commandBuffers_;
    bool isMain_ = false;
};
