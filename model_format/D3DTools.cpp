/*
 * Builds 4x4 matrices from the format's rotations and positions and takes them apart again.
 * MakeMatrix lets Quat2Mat fill the rotation part and then writes the translation into row 3,
 * where GetPosition reads it. GetRotation and GetScale work from the columns.
 */
#include "model_format/D3DTools.h"

#include <cmath>

namespace XFILE::Reader {

void D3DTools::Quat2Mat(const Quaternion& q, Matrix4x4& m) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float s = 2.0f / std::sqrt(w * w + x * x + y * y + z * z);
    // Clears whatever the caller's matrix held, so row 3 and column 3 need no further writes.
    m = Matrix4x4::identity();
    m(0, 0) = 1 - s * (y * y + z * z);
    m(0, 1) = s * (x * y - z * w);
    m(0, 2) = s * (x * z + y * w);
    m(1, 0) = s * (x * y + z * w);
    m(1, 1) = 1 - s * (x * x + z * z);
    m(1, 2) = s * (y * z - x * w);
    m(2, 0) = s * (x * z - y * w);
    m(2, 1) = s * (y * z + x * w);
    m(2, 2) = 1 - s * (x * x + y * y);
}

void D3DTools::MakeMatrix(const Vector3& v, const Quaternion& q, Matrix4x4& m) {
    // Must come before the translation, because it resets the whole matrix.
    Quat2Mat(q, m);
    m(3, 0) = v.x;
    m(3, 1) = v.y;
    m(3, 2) = v.z;
}

Matrix4x4 D3DTools::Kx3dMat2Matrix4x4(const KX3D_Matrix& matrix) {
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out(r, c) = matrix.m[size_t(4 * r + c)];
    return out;
}

Quaternion D3DTools::GetRotation(const Matrix4x4& m) {
    const Vector4 f = m.getColumn(2), u = m.getColumn(1);
    return Quaternion::lookRotation(Vector3{f.x, f.y, f.z}, Vector3{u.x, u.y, u.z});
}

Vector3 D3DTools::GetScale(const Matrix4x4& m) {
    return {m.getColumn(0).magnitude(), m.getColumn(1).magnitude(), m.getColumn(2).magnitude()};
}

}  // namespace XFILE::Reader
