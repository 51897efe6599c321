/*
 * Reads bones and their per-frame keys from the byte stream, unpacking whichever compressed forms
 * the feature flags select. The flags and key count come from the shared state and hold for all
 * bones, so KeySize can tell the length of a bone's key block before it is read. ReadFromXFile
 * relies on that size for its bounds checks, then decodes translation, rotation, scale and
 * visibility in stored order. XBBOXSAVE separately packs points into ten-bit steps of a box.
 */
#include "model_format/ZivuRSkeleton.h"

#include <cmath>

#include "model_format/DataChunkLoader.h"
#include "model_format/SafeNumeric.h"

namespace XFILE::Reader {
namespace {

using T = CXfileTool;

// Bit 15 is the sign of the whole sum, bits 7 to 14 the integer part and bits 0 to 6 the fraction:
// 0x0180 gives 3.0 and 0x8180 gives -3.0.
float DecodeTrans48(uint16_t v) {
    // The fraction has 7 bits but is divided by 255: kept, the files are made that way.
    float f = static_cast<float>(v & 0x7F) / CXfileTool::FMAXFLOAT_WORD + static_cast<float>((v >> 7) & 0xFF);
    return (v & 0x8000) ? -f : f;
}

// Six integer bits above ten fraction bits, with no sign: 0x0800 gives 2.0.
float DecodeScale48(uint16_t v) {
    return static_cast<float>(v & 0x3FF) / CXfileTool::FMAXFLOAT_WORD_SCALE + static_cast<float>(v >> 10);
}

// Maps the low 15 bits linearly upward from -1. The top bit is masked off because the caller uses
// it as a selector or sign.
float DecodeQuat15(uint16_t v) {
    return static_cast<float>(v & 0x7FFF) / CXfileTool::MAX_PRESISION * 2.0f - 1.0f;
}

}  // namespace

// Needs a nonzero dwNumSeg, which init() sets. With 1023 segments, field value 0 lands on vMin and
// 1023 on vMax.
KX3D_Vector3 XBBOXSAVE::Decode(uint32_t value) const {
    XCOMPRESSEDTRANSSAVE t{value};
    KX3D_Vector3 step = (vMax - vMin) / static_cast<float>(dwNumSeg);
    return {vMin.x + step.x * t.x(), vMin.y + step.y * t.y(), vMin.z + step.z * t.z()};
}

// Truncates to a whole step, so a round trip through Decode can lose up to one step. Points must
// lie inside the box: the setters keep ten bits, so a step index of 1024 would be stored as 0.
uint32_t XBBOXSAVE::Encode(const KX3D_Vector3& p) const {
    KX3D_Vector3 step = (vMax - vMin) / static_cast<float>(dwNumSeg);
    XCOMPRESSEDTRANSSAVE t;
    t.setX(static_cast<uint32_t>(TruncToInt32((p.x - vMin.x) / step.x)));
    t.setY(static_cast<uint32_t>(TruncToInt32((p.y - vMin.y) / step.y)));
    t.setZ(static_cast<uint32_t>(TruncToInt32((p.z - vMin.z) / step.z)));
    return t._value;
}

// Must test the flags in the same order of preference as the key loop in ReadFromXFile, or the
// size checks no longer match what is read. With none of these flags a key takes 12 + 16 + 4 + 1 =
// 33 bytes; the final 1 is the visibility byte.
uint32_t CZivuRSkeleton::KeySize(uint32_t f) {
    uint32_t trans = (f & X2_FLAG_COMPRESSTRANS48) ? 6 : 12;
    uint32_t rot = (f & X2_FLAG_COMPRESSQUAT64) ? 8 : (f & X2_FLAG_COMPRESSQUAT48) ? 6 : 16;
    uint32_t scale = !(f & X2_FLAG_SCALE_XYZ) ? 4 : (f & X2_FLAG_COMPRESSSCALE48) ? 6 : 12;
    return trans + rot + scale + 1;
}

bool CZivuRSkeleton::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state) {
    const uint32_t flags = state.m_uX2Flags;
    const uint32_t keys = state.m_iReadFrame;
    // Head, empty name, matrix and the keys: the least one bone can take.
    const uint64_t minBone = 4 + 4 + 64 + uint64_t(keys) * KeySize(flags);
    T::CheckCount(bytes, position, state.m_nNumBone, minBone, "bone");

    // The sample list applies only when it has exactly one entry per key; otherwise key k simply
    // goes to slot k.
    const bool useSlots =
        state.m_hasSampleFrames && !state.m_lstSampleFrames.empty() && state.m_lstSampleFrames.size() == keys;
    const uint32_t tagBone = CDataChunkLoader::DC_TAGNormal("bone");
    const uint32_t tagBonX = CDataChunkLoader::DC_TAGNormal("bonX");

    lisBone.resize(state.m_nNumBone);
    for (auto& bone : lisBone) {
        XBONEDATA& d = bone.m_data;
        // Kept because reading the head moves the position, and the untagged form below tests the
        // head's first byte.
        const uint32_t headAt = position;
        const uint32_t head = T::getUInt32(bytes, position);
        if (head == tagBone) {
            d.dwParentID = 0xFFFFFFFFu;
        } else if (head == tagBonX) {
            d.dwParentID = static_cast<uint32_t>(T::getInt32(bytes, position));
        } else {
            d.dwParentID = 0xFFFFFFFFu;
            if (bytes[headAt] & 1) {
                const int32_t n = T::getInt32(bytes, position);
                // The 16 bytes are two empty strings (4 each) and the 8 skipped bytes. A count of
                // zero or less reads no entries.
                if (n > 0) T::CheckCount(bytes, position, static_cast<uint32_t>(n), 16, "bone extra entry");
                for (int32_t i = 0; i < n; ++i) {
                    T::GetStringToByte(bytes, position);
                    T::skip(bytes, position, 8);
                    T::GetStringToByte(bytes, position);
                }
            }
        }
        d.szBoneName = T::GetStringToByte(bytes, position);
        for (float& v : d.matFrame0Inv.m) v = T::getFloat(bytes, position);

        T::Require(bytes, position, uint64_t(keys) * KeySize(flags));
        // Filled to full length first, since the sample list may write slots in any order. If it
        // repeats a slot, the later key wins and a slot it never names keeps these defaults.
        d.pTransOfs.assign(keys, {});
        d.pScalesOfs.assign(keys, {});
        d.pQuatsOfs.assign(keys, {});
        d.pVisiblesFlagOfs.assign(keys, 0);
        for (uint32_t k = 0; k < keys; ++k) {
            uint32_t slot = k;
            if (useSlots) {
                const int32_t s = state.m_lstSampleFrames[k];
                if (s < 0 || static_cast<uint32_t>(s) >= keys)
                    T::Fail("bone key slot " + std::to_string(s) + " from the sample list is outside 0.." +
                            std::to_string(keys - 1));
                slot = static_cast<uint32_t>(s);
            }
            KX3D_Vector3& tr = d.pTransOfs[slot];
            if (flags & X2_FLAG_COMPRESSTRANS48) {
                tr.x = DecodeTrans48(T::getUInt16(bytes, position));
                tr.y = DecodeTrans48(T::getUInt16(bytes, position));
                tr.z = DecodeTrans48(T::getUInt16(bytes, position));
            } else {
                T::getXYZ(bytes, position, tr);
            }

            KX3D_Quaternion& q = d.pQuatsOfs[slot];
            if (flags & X2_FLAG_COMPRESSQUAT64) {
                const float s = T::getFloat(bytes, position);
                // The leading float sets the range of the four bytes: with s = 1, byte 0 gives -1
                // and byte 255 gives 1.
                const float scale = 2.0f * s / 255.0f;
                q.x = T::getByte(bytes, position) * scale - 1.0f;
                q.y = T::getByte(bytes, position) * scale - 1.0f;
                q.z = T::getByte(bytes, position) * scale - 1.0f;
                q.w = T::getByte(bytes, position) * scale - 1.0f;
            } else if (flags & X2_FLAG_COMPRESSQUAT48) {
                const uint16_t a = T::getUInt16(bytes, position);
                const uint16_t b = T::getUInt16(bytes, position);
                const uint16_t c = T::getUInt16(bytes, position);
                // Three components are stored; the fourth follows from the unit length of the
                // quaternion, with its sign in the top bit of c.
                const float e = DecodeQuat15(a), f = DecodeQuat15(b), g = DecodeQuat15(c);
                // Not clamped: a sum above 1 gives NaN, as the files say.
                float h = std::sqrt(1.0f - e * e - f * f - g * g);
                if (c & 0x8000) h = -h;
                // The top bits of a and b give 0, 1, 16 or 17, which tells where the rebuilt
                // component belongs. The stored three keep their order around it, and a value
                // matching no mask puts it in w.
                const uint32_t m = ((a >> 15) & 1) + 16 * ((b >> 15) & 1);
                switch (m) {
                    case MASK_X:
                        q.set(h, e, f, g);
                        break;
                    case MASK_Y:
                        q.set(e, h, f, g);
                        break;
                    case MASK_Z:
                        q.set(e, f, h, g);
                        break;
                    default:
                        q.set(e, f, g, h);
                        break;
                }
            } else {
                T::getXYZ(bytes, position, q);
                q.w = T::getFloat(bytes, position);
            }

            KX3D_Vector3& sc = d.pScalesOfs[slot];
            if (!(flags & X2_FLAG_SCALE_XYZ)) {
                const float s = T::getFloat(bytes, position);
                sc = {s, s, s};
            } else if (flags & X2_FLAG_COMPRESSSCALE48) {
                const uint16_t p = T::getUInt16(bytes, position);
                const uint16_t qq = T::getUInt16(bytes, position);
                const uint16_t r = T::getUInt16(bytes, position);
                // Three equal raw values of at most 3 mean unit scale rather than a size near
                // zero: 2, 2, 2 gives 1, 1, 1, while 2, 2, 3 is decoded normally.
                if (p == qq && qq == r && p <= 3)
                    sc = {1, 1, 1};
                else
                    sc = {DecodeScale48(p), DecodeScale48(qq), DecodeScale48(r)};
            } else {
                T::getXYZ(bytes, position, sc);
            }

            d.pVisiblesFlagOfs[slot] = T::getByte(bytes, position) != 0 ? 1 : 0;
        }
        d.TransCot = d.QuatsCot = d.ScalesCot = d.VisiblesFlagCot = keys;
    }
    return true;
}

}  // namespace XFILE::Reader
