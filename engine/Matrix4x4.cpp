/*
 * Builds, combines and inverts 4x4 matrices whose elements lie column by column: m[0..3] is the
 * first column and m[12..14] the translation. The builders start from the identity that the
 * default constructor gives and overwrite only what differs, except trs, which fills all sixteen
 * elements. Products apply the right operand first. The determinant and the inverse both rest on
 * one helper that computes the transposed cofactors.
 */
#include "engine/Matrix4x4.h"

#include <cmath>

Matrix4x4 Matrix4x4::translate(const Vector3& t) {
    Matrix4x4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Goes through trs with no translation and unit scale, so the quaternion formula exists in one
// place.
Matrix4x4 Matrix4x4::rotate(const Quaternion& q) {
    return trs(Vector3::zero(), q, Vector3::one());
}

Matrix4x4 Matrix4x4::scale(const Vector3& s) {
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Each of the first three columns is a rotated axis times that axis's scale, which means scale
// acts first, then rotation, then translation. The formula expects a unit quaternion; another
// length would distort the axes. Example: 90 degrees about z has z = w = 0.7071, so m[0] = 1 - 2 *
// 0.5 = 0 and m[1] = 2 * 0.5 = 1, turning the x axis into y.
Matrix4x4 Matrix4x4::trs(const Vector3& t, const Quaternion& q, const Vector3& s) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 r;
    r.m[0] = (1.0f - 2.0f * (y * y + z * z)) * s.x;
    r.m[1] = 2.0f * (x * y + w * z) * s.x;
    r.m[2] = 2.0f * (x * z - w * y) * s.x;
    r.m[3] = 0.0f;
    r.m[4] = 2.0f * (x * y - w * z) * s.y;
    r.m[5] = (1.0f - 2.0f * (x * x + z * z)) * s.y;
    r.m[6] = 2.0f * (y * z + w * x) * s.y;
    r.m[7] = 0.0f;
    r.m[8] = 2.0f * (x * z + w * y) * s.z;
    r.m[9] = 2.0f * (y * z - w * x) * s.z;
    r.m[10] = (1.0f - 2.0f * (x * x + y * y)) * s.z;
    r.m[11] = 0.0f;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1.0f;
    return r;
}

// Column c of the result is this matrix applied to column c of o, so (A * B) * v equals A * (B *
// v) up to rounding. Writing into a separate r keeps both operands intact while they are still
// being read.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r.m[c * 4 + row] = m[row] * o.m[c * 4] + m[4 + row] * o.m[c * 4 + 1] +
                               m[8 + row] * o.m[c * 4 + 2] + m[12 + row] * o.m[c * 4 + 3];
        }
    }
    return r;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

bool Matrix4x4::operator==(const Matrix4x4& o) const {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(m[i] - o.m[i]) > 1e-5f) return false;
    }
    return true;
}

Vector3 Matrix4x4::multiplyPoint(const Vector3& p) const {
    Vector4 r = *this * Vector4(p, 1.0f);
    float w = r.w;
    // There is nothing to divide by when w is 0, so the undivided x, y and z are returned instead
    // of infinities. For an affine matrix w is 1 and the division changes nothing.
    if (w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / w, r.y / w, r.z / w};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        // Swaps row and column: the x translation in m[12] lands in r.m[3].
        for (int row = 0; row < 4; ++row) r.m[row * 4 + c] = m[c * 4 + row];
    }
    return r;
}

namespace {
// Cofactor expansion shared by determinant and inverse.
void cofactors(const float* a, float* inv) {
    // Results are stored transposed: inv[4] is the cofactor of a[1], inv[8] that of a[2]. That
    // makes inv the adjugate, which only needs dividing by the determinant to become the inverse.
    // The two arrays must not overlap, because a is read again after inv has been written. These
    // first four entries belong to a[0..3] and are the ones the determinant uses.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    // Cofactors of the second column, a[4..7].
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    // Cofactors of the third column, a[8..11].
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    // Cofactors of the last column, a[12..15].
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
}
}  // namespace

float Matrix4x4::determinant() const {
    float inv[16];
    cofactors(m, inv);
    // Expands along the first column, pairing each element with its own cofactor, hence the steps
    // of 4 through inv.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

Matrix4x4 Matrix4x4::inverse() const {
    Matrix4x4 r;
    cofactors(m, r.m);
    // Same expansion as determinant(), reusing the cofactors already in r. Example: scale (2, 3,
    // 4) gives r.m[0] = 3 * 4 * 1 = 12 and det = 2 * 12 = 24, so r.m[0] ends as 12 / 24 = 0.5.
    float det = m[0] * r.m[0] + m[1] * r.m[4] + m[2] * r.m[8] + m[3] * r.m[12];
    // Only an exact 0 counts as singular; a tiny determinant still goes on and yields very large
    // elements. Callers can recognise failure by the zero matrix.
    if (det == 0.0f) return zero();
    float inv = 1.0f / det;
    for (float& v : r.m) v *= inv;
    return r;
}
