/*
 * Holds a camera's settings and converts points between world, viewport and screen space. Enabled
 * cameras enter a shared list, which main() searches, and leave it when disabled or destroyed.
 * Point conversions and rays rest on halfExtents(); screen conversions go through viewport space,
 * using the pixel size of the target texture or the screen. Setters that refuse a value log an
 * error and keep the old one.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/CommandBuffer.h"
#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/Quaternion.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace {
// Cameras whose hooks run, in the order they came alive (main thread only, as all hooks).
std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

// A camera freed without its disabled hook (an engine reset) must not stay listed.
Camera::~Camera() {
    std::erase(liveCameras(), this);
}

// The search keeps a camera from being listed twice. One that is disabled and enabled again goes
// to the end, which matters to main().
void Camera::onEnabled() {
    auto& cameras = liveCameras();
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
}

void Camera::onDisabled() {
    std::erase(liveCameras(), this);
}

// With several active cameras marked main, the one listed first wins; null when there is none.
Camera* Camera::main() {
    for (Camera* c : liveCameras()) {
        if (c->isMain_ && c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

void Camera::setFieldOfView(float degrees) {
    if (std::isnan(degrees)) {
        EngineLog::error("Camera field of view must be a number");
        return;
    }
    // The limits keep the tangent of the half angle above zero and finite, as halfExtents() and
    // projectionMatrix() divide by it or multiply with it. NaN is refused earlier because clamp
    // would let it through.
    fieldOfView_ = std::clamp(degrees, 1e-5f, 179.0f);
}

float Camera::aspect() const {
    // A positive stored aspect overrides the one computed from the pixel size.
    if (aspect_ > 0.0f) return aspect_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

void Camera::setAspect(float aspect) {
    if (!std::isfinite(aspect) || aspect <= 0.0f) {
        EngineLog::error("Camera aspect must be positive");
        return;
    }
    aspect_ = aspect;
}

void Camera::setNearClipPlane(float distance) {
    if (!std::isfinite(distance)) {
        EngineLog::error("Camera near clip plane must be finite");
        return;
    }
    near_ = distance;
}

void Camera::setFarClipPlane(float distance) {
    if (!std::isfinite(distance)) {
        EngineLog::error("Camera far clip plane must be finite");
        return;
    }
    far_ = distance;
}

void Camera::setOrthographicSize(float size) {
    if (!std::isfinite(size) || size <= 0.0f) {
        EngineLog::error("Camera orthographic size must be positive");
        return;
    }
    orthographicSize_ = size;
}

void Camera::setDepthTextureMode(uint8_t bits) {
    // One unknown bit refuses the whole value, known bits included.
    if ((bits & ~DepthTextureMode::All) != 0) {
        EngineLog::error("Camera depth texture mode has unknown bits");
        return;
    }
    depthTextureMode_ = bits;
}

int Camera::pixelWidth() const {
    if (const RenderTexture* t = target_.get()) return t->width();
    return Screen::width();
}

int Camera::pixelHeight() const {
    if (const RenderTexture* t = target_.get()) return t->height();
    return Screen::height();
}

// Half the view's size: at any depth when orthographic, at depth 1 in perspective. A field of view
// of 90 degrees with aspect 2 gives height 1 and width 2.
void Camera::halfExtents(float& halfWidth, float& halfHeight) const {
    halfHeight = orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * 0.5f * MathUtil::kDeg2Rad);
    halfWidth = halfHeight * aspect();
}

// The result's z is the depth along the camera's forward axis, negative behind it. In perspective
// with half height 1, a point 5 up at depth 10 projects to 0.5 and lands at viewport y 0.75.
Vector3 Camera::worldToViewportPoint(const Vector3& world) const {
    const Transform* t = transform();
    const Vector3 view = t->rotation().inverse() * (world - t->position());
    float hw, hh;
    halfExtents(hw, hh);
    if (orthographic_) {
        return Vector3{view.x / hw * 0.5f + 0.5f, view.y / hh * 0.5f + 0.5f, view.z};
    }
    // A point on the camera's own plane has no image: it lies infinitely far out, which the
    // largest float (signed) stands for, or on the axis when it is the camera's position.
    auto project = [&](float v, float half) {
        if (view.z != 0.0f) return v / (view.z * half);
        return v == 0.0f ? 0.0f : std::copysign(std::numeric_limits<float>::max(), v);
    };
    const float nx = project(view.x, hw);
    const float ny = project(view.y, hh);
    return Vector3{nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, view.z};
}

// Inverse of worldToViewportPoint(): y 0.75 at depth 10 with half height 1 gives (1.5 - 1) * 1 *
// 10 = 5 up. In perspective, depth 0 gives the camera's position whatever x and y are.
Vector3 Camera::viewportToWorldPoint(const Vector3& viewport) const {
    const Transform* t = transform();
    float hw, hh;
    halfExtents(hw, hh);
    const float scale = orthographic_ ? 1.0f : viewport.z;
    const Vector3 view{(viewport.x * 2.0f - 1.0f) * hw * scale, (viewport.y * 2.0f - 1.0f) * hh * scale,
                       viewport.z};
    return t->position() + t->rotation() * view;
}

Vector3 Camera::viewportToScreenPoint(const Vector3& viewport) const {
    return Vector3{viewport.x * static_cast<float>(pixelWidth()),
                   viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Vector3 Camera::screenToViewportPoint(const Vector3& screen) const {
    return Vector3{screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()),
                   screen.z};
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Vector3 Camera::screenToWorldPoint(const Vector3& screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

Ray Camera::viewportPointToRay(const Vector3& viewport) const {
    const Transform* t = transform();
    const Vector3 origin = viewportToWorldPoint(Vector3{viewport.x, viewport.y, near_});
    // Orthographic rays are parallel; only their origin changes with the viewport point.
    if (orthographic_) return Ray(origin, t->forward());
    // Through the point on the plane one unit ahead, so a near plane at 0 still gives a direction.
    const Vector3 ahead = viewportToWorldPoint(Vector3{viewport.x, viewport.y, 1.0f});
    return Ray(origin, ahead - t->position());
}

Ray Camera::screenPointToRay(const Vector3& screen) const {
    return viewportPointToRay(screenToViewportPoint(screen));
}

// The transform looks along +z, while projectionMatrix() expects points ahead at negative z, hence
// the flip applied last. Using unit scale keeps the object's own scale out of the view.
Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    Matrix4x4 flip = Matrix4x4::scale(Vector3(1, 1, -1));
    if (!t) return flip;
    return flip * Matrix4x4::trs(t->position(), t->rotation(), Vector3::one()).inverse();
}

// Maps depth to -1 at the near plane and 1 at the far plane. In perspective with near 1 and far 3
// the z row is -2 and -3: z = -3 gives 3, divided by w = 3 is 1.
Matrix4x4 Camera::projectionMatrix() const {
    Matrix4x4 p = Matrix4x4::zero();
    const float a = aspect();
    const float n = near_, f = far_;
    if (orthographic_) {
        p(0, 0) = 1.0f / (orthographicSize_ * a);
        p(1, 1) = 1.0f / orthographicSize_;
        p(2, 2) = -2.0f / (f - n);
        p(2, 3) = -(f + n) / (f - n);
        p(3, 3) = 1.0f;
    } else {
        const float cot = 1.0f / std::tan(fieldOfView_ * MathUtil::kDeg2Rad * 0.5f);
        p(0, 0) = cot / a;
        p(1, 1) = cot;
        p(2, 2) = (f + n) / (n - f);
        p(2, 3) = 2.0f * f * n / (n - f);
        // Puts -z into w, so the later divide shrinks points with distance.
        p(3, 2) = -1.0f;
    }
    return p;
}

// The same buffer may be added at several stages, but only once at each.
void Camera::addCommandBuffer(CameraStage stage, CommandBuffer* buffer) {
    if (!buffer) return;
    for (const auto& [s, b] : commandBuffers_)
        if (s == stage && b.get() == buffer) return;
    commandBuffers_.emplace_back(stage, WeakRef<CommandBuffer>(buffer));
}

// Also drops entries of any stage whose buffer is gone.
void Camera::removeCommandBuffer(CameraStage stage, CommandBuffer* buffer) {
    std::erase_if(commandBuffers_,
                  [&](const auto& e) { return !e.second || (e.first == stage && e.second.get() == buffer); });
}

void Camera::removeAllCommandBuffers() {
    commandBuffers_.clear();
}

// Buffers come in the order they were added; destroyed ones are skipped.
std::vector<CommandBuffer*> Camera::commandBuffers(CameraStage stage) const {
    std::vector<CommandBuffer*> out;
    for (const auto& [s, b] : commandBuffers_)
        if (s == stage && b) out.push_back(b.get());
    return out;
}
