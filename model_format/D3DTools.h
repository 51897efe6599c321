#pragma once
// Conversions from the model format's matrices and quaternions to the engine's 4x4 matrix. The
// format's matrices are row-vector style: the translation sits in row 3 (m30, m31, m32).
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "model_format/KX3DMath.h"

namespace XFILE::Reader {

class D3DTools {
public:
    static void Quat2Mat(const Quaternion& q, Matrix4x4& m);
    static void MakeMatrix(const Vector3& v, const Quaternion& q, Matrix4x4& m);
    // Engine matrix whose element (r, c) is matrix.m[4r + c].
    static Matrix4x4 Kx3dMat2Matrix4x4(const KX3D_Matrix& matrix);
    static void D3DXMatrixIdentity(Matrix4x4& m) { m = Matrix4x4::identity(); }
    static Matrix4x4 D3DXMatrixInverse(const Matrix4x4& m) { return m.inverse(); }
    static Vector3 GetPosition(const Matrix4x4& m) { return {m(3, 0), m(3, 1), m(3, 2)}; }
    // Look rotation with forward = column 2 and up = column 1.
    static Quaternion GetRotation(const Matrix4x4& m);
    // Lengths of columns 0, 1 and 2 (as four-vectors).
    static Vector3 GetScale(const Matrix4x4& m);
};

}  // namespace XFILE::Reader
