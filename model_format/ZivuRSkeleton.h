/*
 * Holds the skeleton in memory: a list of bones, each with its bind data and parallel key tracks.
 * CZivuRSkeleton fills the list from a model file, and GetBone hands out pointers into it. The
 * packed types pull bit fields out of single integers, and XBBOXSAVE uses the translation one to
 * express a point as steps within a box.
 */
#pragma once
// Bones of a model with their frame-0 inverse matrix and one key per stored frame.
#include <cstdint>
#include <string>
#include <vector>

#include "model_format/XData.h"

namespace XFILE::Reader {

// The translation, rotation, scale and visibility tracks share one index, the key slot, and the
// byte-stream reader sets their four counts to the same number.
struct XBONEDATA {
    std::string szBoneName;  // GB2312 bytes without terminator
    // The byte-stream reader stores 0xFFFFFFFF for a bone without a parent, so test for that value
    // before using this as an index.
    uint32_t dwParentID = 0;
    uint32_t dwFrameCount = 0;
    bool bHasKeyframe = false;
    KX3D_Matrix matFrame0Inv;
    uint32_t ChildBonesIDCot = 0;
    std::vector<int32_t> pChildBonesIDOfs;
    uint32_t MatricesCot = 0;
    std::vector<KX3D_Matrix> pMatricesOfs;
    uint32_t VisiblesFlagCot = 0;
    std::vector<int32_t> pVisiblesFlagOfs;
    uint32_t TransCot = 0;
    std::vector<KX3D_Vector3> pTransOfs;
    uint32_t QuatsCot = 0;
    std::vector<KX3D_Quaternion> pQuatsOfs;
    uint32_t ScalesCot = 0;
    std::vector<KX3D_Vector3> pScalesOfs;
};

class CZivuRBone {
public:
    int32_t index = 0;
    XBONEDATA m_data;
};

// Packed translation: three ten-bit fields.
struct XCOMPRESSEDTRANSSAVE {
    uint32_t _value = 0;
    uint32_t x() const { return _value & 0x3FF; }
    uint32_t y() const { return (_value >> 10) & 0x3FF; }
    uint32_t z() const { return (_value >> 20) & 0x3FF; }
    // Clears the field before writing and masks the input, so an oversized value cannot spill into
    // its neighbours.
    void setX(uint32_t v) { _value = (_value & ~0x3FFu) | (v & 0x3FF); }
    void setY(uint32_t v) { _value = (_value & ~(0x3FFu << 10)) | ((v & 0x3FF) << 10); }
    void setZ(uint32_t v) { _value = (_value & ~(0x3FFu << 20)) | ((v & 0x3FF) << 20); }
};

// Packed rotation: four i16, least significant first.
struct XCOMPRESSEDROTATIONSAVE {
    uint64_t _value_1 = 0;
    int16_t ca() const { return static_cast<int16_t>(_value_1 & 0xFFFF); }
    int16_t x() const { return static_cast<int16_t>((_value_1 >> 16) & 0xFFFF); }
    int16_t y() const { return static_cast<int16_t>((_value_1 >> 32) & 0xFFFF); }
    int16_t z() const { return static_cast<int16_t>((_value_1 >> 48) & 0xFFFF); }
};

struct XBBOXSAVE {
    KX3D_Vector3 vMax, vMin;
    uint32_t dwNumSeg = 0;
    // 1023 is the largest ten-bit value, so the segments use the full range of a packed field.
    void init() { dwNumSeg = 1023; }
    KX3D_Vector3 Decode(uint32_t value) const;
    uint32_t Encode(const KX3D_Vector3& point) const;
};

class CZivuRSkeleton {
public:
    static constexpr int NAMELENGTH = 80;
    static constexpr float HALF_MAX_BYTE = 2048.0f;

    std::vector<CZivuRBone> lisBone;

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state);
    bool ReadFromXFile(CXDATA& state);  // table container

    int GetBoneCount() const { return static_cast<int>(lisBone.size()); }
    // Null when the index is out of range. The pointer refers to an element of lisBone and dangles
    // once that vector reallocates.
    const CZivuRBone* GetBone(int index) const {
        return index >= 0 && index < GetBoneCount() ? &lisBone[static_cast<size_t>(index)] : nullptr;
    }

    // Smallest size in bytes of one stored key under the feature bits.
    static uint32_t KeySize(uint32_t flags);
};

}  // namespace XFILE::Reader
