/*
 * Builds a camera's six frustum planes in world space and tests a cluster's box against them. The
 * far corners are worked out first; each side plane is then spanned by the camera position and two
 * of those corners, while the near and far planes take the view direction as normal. The test
 * relies on the outward normals, so the plane builders and the test must keep the same sign
 * convention.
 */
#include "effects/CullTool.h"

#include <cmath>

#include "effects/MeshClusterRecords.h"
#include "engine/Camera.h"
#include "engine/Transform.h"

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

Vector4 CullTool::GetPlane(const Vector3& normal, const Vector3& point) {
    return Vector4(normal.x, normal.y, normal.z, -Vector3::dot(normal, point));
}

Vector4 CullTool::GetPlane(const Vector3& a, const Vector3& b, const Vector3& c) {
    // The order of the points picks the side the normal faces: swapping b and c turns inside into
    // outside.
    const Vector3 normal = Vector3::cross(b - a, c - a).normalized();
    return GetPlane(normal, a);
}

std::array<Vector3, 4> CullTool::GetCameraFarClipPlanePoint(const Camera& camera) {
    const Transform* t = camera.transform();
    const float f = camera.farClipPlane();
    // The angle is the full vertical one in degrees, hence the half. With 90 degrees and a far
    // distance of 100, h is 100; an aspect of 2 makes w 200.
    const float h = f * std::tan(camera.fieldOfView() * 0.5f * kDegToRad);
    const float w = h * camera.aspect();
    const Vector3 up = t->up() * h, right = t->right() * w;
    const Vector3 c = t->position() + t->forward() * f;
    return {c - up - right, c - up + right, c + up - right, c + up + right};
}

std::array<Vector4, 6> CullTool::GetFrustumPlane(const Camera& camera) {
    const Transform* t = camera.transform();
    const Vector3 p = t->position();
    const Vector3 fwd = t->forward();
    const std::array<Vector3, 4> far = GetCameraFarClipPlanePoint(camera);
    return {GetPlane(p, far[0], far[2]),
            GetPlane(p, far[3], far[1]),
            GetPlane(p, far[1], far[0]),
            GetPlane(p, far[2], far[3]),
            GetPlane(fwd * -1.0f, p + fwd * camera.nearClipPlane()),
            GetPlane(fwd, p + fwd * camera.farClipPlane())};
}

bool CullTool::IsClusterVisible(const MeshClusterProperties& cluster, const std::array<Vector4, 6>& planes) {
    // World box of the local box: centre moved by the matrix, extents through its absolute values.
    const float* m = cluster.Matrix;  // column-major: m[col * 4 + row]
    float centre[3], extent[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (cluster.boundMin[i] + cluster.boundMax[i]) * 0.5f;
        extent[i] = (cluster.boundMax[i] - cluster.boundMin[i]) * 0.5f;
    }
    float wc[3], we[3];
    for (int r = 0; r < 3; ++r) {
        wc[r] = m[12 + r];
        we[r] = 0;
        for (int c = 0; c < 3; ++c) {
            wc[r] += m[c * 4 + r] * centre[c];
            we[r] += std::fabs(m[c * 4 + r]) * extent[c];
        }
    }
    for (const Vector4& pl : planes) {
        const float distance = pl.x * wc[0] + pl.y * wc[1] + pl.z * wc[2] + pl.w;
        // Half the box's size measured along the normal. A centre 3 outside with a reach of 2
        // leaves 1, so the box is culled; a reach of 4 gives -1 and keeps it.
        const float reach = std::fabs(pl.x) * we[0] + std::fabs(pl.y) * we[1] + std::fabs(pl.z) * we[2];
        if (distance - reach > 0) return false;
    }
    // A box beyond an edge of the frustum can still cross every plane, so true means possibly
    // visible.
    return true;
}
