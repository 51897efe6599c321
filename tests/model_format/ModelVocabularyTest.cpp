// The value types and the name analysers.
#include <gtest/gtest.h>

#include <cmath>

#include "model_format/D3DTools.h"
#include "model_format/VornMdx.h"

using namespace XFILE::Reader;

namespace {

// Pins the arithmetic of the vector, quaternion and rotator types, including the operators whose
// meaning is not plain from their sign.
TEST(KX3DMath, VectorQuaternionRotator) {
    KX3D_Vector3 v(3, 0, 4);
    // The return value is the length before scaling, sqrt(9 + 16) = 5, and x becomes 3 / 5.
    EXPECT_EQ(v.normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    // There is no special case for length zero: 0 / 0 gives NaN, so a caller has to expect it.
    KX3D_Vector3 zero;
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.x));
    // Between two vectors, % is the cross product and * the dot product: 4 + 10 + 18 = 32.
    EXPECT_EQ(KX3D_Vector3(1, 0, 0) % KX3D_Vector3(0, 1, 0), KX3D_Vector3(0, 0, 1));
    EXPECT_EQ(KX3D_Vector3(1, 2, 3) * KX3D_Vector3(4, 5, 6), 32.0f);
    EXPECT_EQ(2.0f * KX3D_Vector3(1, 2, 3), KX3D_Vector3(2, 4, 6));
    KX3D_Vector3 b(0, 0, 0);
    // Goes a quarter of the way to the target: 0.25 × 4 = 1 and 0.25 × 8 = 2.
    b.blend(0.25f, KX3D_Vector3(4, 8, 0));
    EXPECT_EQ(b, KX3D_Vector3(1, 2, 0));

    // A quaternion and its negative are the same rotation. Blending the raw numbers halfway would
    // give w = 0, so the target's sign has to be turned first.
    KX3D_Quaternion q(0, 0, 0, 1);
    q.blend(0.5f, KX3D_Quaternion(0, 0, 0, -1));  // the short way
    EXPECT_EQ(q.w, 1.0f);
    // rz turns by 1 radian, as a quaternion holds half the angle. Half of that turn is stored as
    // sin(0.25).
    KX3D_Quaternion i(0, 0, 0, 1), rz(0, 0, std::sin(0.5f), std::cos(0.5f));
    i.blend(0.5f, rz);
    EXPECT_NEAR(i.z, std::sin(0.25f), 1e-6);
    KX3D_Quaternion x(1, 0, 0, 0), y(0, 1, 0, 0);
    KX3D_Quaternion xy = x * y;  // the format's product order: x·y gives −z
    EXPECT_EQ(xy.z, -1.0f);
    EXPECT_EQ(xy.w, 0.0f);

    // Whole multiples of 65536 count as no rotation; -131072 is -2 × 65536.
    EXPECT_TRUE(KX3D_Rotator(65536, -131072, 0).IsZero());
    EXPECT_FALSE(KX3D_Rotator(1, 0, 0).IsZero());
    // The last value is 3 × 1.5 = 4.5 and ends as 4.
    EXPECT_EQ(KX3D_Rotator(10, -10, 3) * 1.5f, KX3D_Rotator(15, -15, 4));
    // Sums wrap instead of overflowing; scaling saturates.
    EXPECT_EQ((KX3D_Rotator(INT32_MAX, 0, 0) + KX3D_Rotator(1, 0, 0)).m_nPitch, INT32_MIN);
    EXPECT_EQ((KX3D_Rotator(INT32_MAX, 0, 0) * 4.0f).m_nPitch, INT32_MAX);
    // NaN has no integer value and casting it is undefined in C++, so the result is fixed at 0.
    EXPECT_EQ((KX3D_Rotator(5, 0, 0) * NAN).m_nPitch, 0);
}

// The start values matter: a parameter that is not recognised must leave them as they are, and the
// tests compare against them.
struct Flags {
    uint32_t rf0 = 1023, rf1 = 8;
    eMaterialType ma = EMATERIALTYPE_NORMAL;
    eMotionType mo = EMOTIONTYPE_NORMAL;
    eGeometryType ge = EGEOMETRYTYPE_NORMAL;
    eRenderStyle rs = ERENDERSTYLE_NORMAL;
    eRenderOrder ro = ERENDERORDER_3;
    XSHADERDATA sh;
};

Flags Analyze(const std::string& text) {
    Flags f;
    CVornMdx::AnalyzeParameter(text, f.rf0, f.rf1, f.ma, f.mo, f.ge, f.rs, f.ro, f.sh);
    return f;
}

// NLIGHT adds bit 2 to the start value 8 and gives 10. NCASTSHADOW takes 4, 128, 256 and 512 from
// 1023, which leaves 123. Unknown keys and empty parts change nothing, and an order that is not
// known, such as 9, leaves the default 3.
TEST(AnalyzeParameter, KeysAndKeywords) {
    EXPECT_EQ(Analyze("RF:NLIGHT").rf1, 10u);
    EXPECT_EQ(Analyze("RF:NSHADOWCACHE").rf1, 8u);
    EXPECT_EQ(Analyze("RF:NCASTSHADOW").rf0, 123u);
    EXPECT_EQ(Analyze("RF:ONLYCASTSHADOW").rf0, 4u);  // tested first although it contains CASTSHADOW
    EXPECT_EQ(Analyze("RF:NLIGHT,NMIST").rf1, 10u);   // the first match decides
    EXPECT_EQ(Analyze("|MA:REFRACTION").ma, EMATERIALTYPE_REFRACTION);
    EXPECT_EQ(Analyze("MA:").ma, EMATERIALTYPE_NORMAL);
    EXPECT_EQ(Analyze("MA:LMAP").ma, EMATERIALTYPE_LIGHTMAP);
    EXPECT_EQ(Analyze("MO:RANDOMFRAME").mo, EMOTIONTYPE_RANDOMFRAME);
    EXPECT_EQ(Analyze("GE:BIGCLOTHES").ge, EGEOMETRYTYPE_CLOTH);  // containment
    EXPECT_EQ(Analyze("RS:GROUP").rs, ERENDERSTYLE_GROUP);
    EXPECT_EQ(Analyze("RO:1xyz").ro, ERENDERORDER_1);
    EXPECT_EQ(Analyze("RO:5").ro, ERENDERORDER_5);
    EXPECT_EQ(Analyze("RO:9").ro, ERENDERORDER_3);
    EXPECT_EQ(Analyze("VS:SKINMESH").sh.vs.type, VSTYPE_SKINMESH);
    EXPECT_EQ(Analyze("XX:NLIGHT").rf1, 8u);
    EXPECT_EQ(Analyze("").rf1, 8u);
    EXPECT_EQ(Analyze("|").rf1, 8u);
}

// The byte after the key is a bit number, so 3 gives 1 << 3 = 8; values too large for the level
// answer 0.
TEST(AnalyzeName, LevelBits) {
    auto level = [](const std::string& name) {
        // A value that none of the level names gives, so that 0xAA afterwards means the output was
        // not written.
        uint8_t l = 0xAA;
        CVornMdx::AnalyzeName(name, l);
        return l;
    };
    EXPECT_EQ(level(std::string("ML:") + char(3)), 8);
    EXPECT_EQ(level(std::string("ML:") + char(7)), 0);
    EXPECT_EQ(level("ML:2"), 0);  // the digit is the byte 0x32
    EXPECT_EQ(level(std::string("|ML:|") + char(1)), 2);
    // The length is passed because a plain C string would end at the first zero byte.
    EXPECT_EQ(level(std::string("ML:") + std::string("\0\0\0\0\0", 5)),
              1);  // longer than 4 bytes counts as 0
    EXPECT_EQ(level("bone01"), 0xAA);
    EXPECT_EQ(level("ML:"), 0xAA);
}

TEST(CNumberParam, Text) {
    CNumberParam p;
    p.m_nNumber = 42;
    EXPECT_EQ(p.GetText(), ":42");
}

}  // namespace

namespace {

// With sin 45° = cos 45° = h the quaternion is a quarter turn, which puts -1 at row 0, column 1.
TEST(D3DTools, MatricesFromTheFormatsValues) {
    Matrix4x4 m;
    const float h = std::sqrt(0.5f);
    D3DTools::MakeMatrix({1, 2, 3}, {0, 0, h, h}, m);  // 90 degrees about z, by the format's formula
    EXPECT_NEAR(m(0, 1), -1.0f, 1e-6);
    EXPECT_NEAR(m(1, 0), 1.0f, 1e-6);
    EXPECT_NEAR(m(2, 2), 1.0f, 1e-6);
    EXPECT_EQ(D3DTools::GetPosition(m), Vector3(1, 2, 3));
    EXPECT_EQ(m(3, 3), 1.0f);

    KX3D_Matrix k;
    // Each element holds its own index, so a transposed copy would show at once: e(1, 2) would be
    // 9 instead of 6.
    for (int i = 0; i < 16; ++i) k.m[size_t(i)] = float(i);
    const Matrix4x4 e = D3DTools::Kx3dMat2Matrix4x4(k);
    EXPECT_EQ(e(1, 2), 6.0f);  // row 1, column 2 is m[4 * 1 + 2]
    EXPECT_EQ(e(3, 0), 12.0f);

    Matrix4x4 s = Matrix4x4::scale({2, 3, 4});
    const Vector3 sc = D3DTools::GetScale(s);
    EXPECT_FLOAT_EQ(sc.x, 2);
    EXPECT_FLOAT_EQ(sc.z, 4);
    Matrix4x4 id;
    D3DTools::D3DXMatrixIdentity(id);
    EXPECT_TRUE(D3DTools::D3DXMatrixInverse(id).isIdentity());
    const Quaternion r = D3DTools::GetRotation(Matrix4x4::identity());
    EXPECT_NEAR(r.w, 1.0f, 1e-6);
}

}  // namespace
