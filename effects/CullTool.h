#pragma once
// Frustum planes of a camera for the cluster culling. A plane is (normal, d) with d = -normal . p
// for a point p on it; the frustum's planes face outwards, so a point inside has a negative
// distance to every one of them.
#include <array>

#include "engine/Vector3.h"
#include "engine/Vector4.h"

class Camera;
struct MeshClusterProperties;

class CullTool {
public:
    static Vector4 GetPlane(const Vector3& normal, const Vector3& point);
    // The plane through a with normal normalise(cross(b - a, c - a)).
    static Vector4 GetPlane(const Vector3& a, const Vector3& b, const Vector3& c);
    // The far plane's corners: bottom-left, bottom-right, top-left, top-right.
    static std::array<Vector3, 4> GetCameraFarClipPlanePoint(const Camera& camera);
    // Left, right, bottom, top, near, far.
    static std::array<Vector4, 6> GetFrustumPlane(const Camera& camera);

    // The rule the culling kernel applies to one cluster, on the CPU: the cluster's box, moved to
    // the world by its matrix, is kept unless it lies wholly outside one of the planes. Tests and
    // tools check the GPU records against it; the kernel itself is a shader asset.
    static bool IsClusterVisible(const MeshClusterProperties& cluster, const std::array<Vector4, 6>& planes);
};
