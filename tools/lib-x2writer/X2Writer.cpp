/*
 * Serializes a Model into one byte buffer in a single forward pass, little-endian, with nothing
 * patched afterwards. The header counts go first, then the sections in a fixed order, so moving a
 * write moves everything behind it. A flags word worked out once at the start of Write decides
 * which optional fields appear and which form WriteKey gives to bone keys, with the Encode
 * functions supplying the compact forms. Some written counts can be overridden while the lists are
 * still written from their real contents. PackText and RawDeflate stand apart from the model path
 * and wrap plain bytes with zlib.
 */
#include "tools/lib-x2writer/X2Writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace X2Writer {
namespace {

// Append-only little-endian buffer. Multi-byte values are split by shifts down to u8, so the
// result doesn't depend on the byte order of the machine.
class Out {
public:
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float f) {
        uint32_t v;
        // Copies the bit pattern, since reading a float through an integer pointer would break the
        // aliasing rules.
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void raw(const void* p, size_t n) {
        auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    }
    // Tags are stored with their characters reversed.
    void tag(const char* t) {
        // "vers" goes out as s, r, e, v. That equals u32 of the characters packed with the first
        // one highest, which is why a raw head such as 0x70656D74 matches tag("pemt"). The
        // argument needs at least four characters.
        for (int i = 3; i >= 0; --i) u8(uint8_t(t[i]));
    }
    void tagged(const char* t, uint32_t v) {
        tag(t);
        u32(v);
    }
    // The length leaves out the closing zero byte: "ab" becomes 02 00 00 00 61 62 00. An empty
    // string is the bare zero length with no closing byte.
    void str(const std::string& s) {
        u32(uint32_t(s.size()));
        if (s.empty()) return;
        raw(s.data(), s.size());
        u8(0);
    }
    // Writes exactly n bytes. A string of n bytes or more fills the field and leaves no closing
    // zero.
    void fixed(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
    }
};

// Zero is a real override and writes a count of 0; negative values fall back to the list's size.
uint32_t CountOr(int64_t override, size_t size) {
    return override >= 0 ? uint32_t(override) : uint32_t(size);
}

// Writes one key with no tag or length, so its size follows from the flags alone: 33 bytes with no
// flags (12 + 16 + 4 + 1), 19 with kDefaultFlags (6 + 6 + 6 + 1).
void WriteKey(Out& o, const Key& k, uint32_t flags) {
    if (flags & kTrans48)
        for (float v : k.trans) o.u16(EncodeTrans48(v));
    else
        for (float v : k.trans) o.f32(v);
    // kQuat64 wins when both quaternion bits are set. Its scale has to precede the four bytes, as
    // they can't be decoded without it.
    if (flags & kQuat64) {
        o.f32(k.quat64Scale);
        for (uint8_t v : EncodeQuat64(k.quat, k.quat64Scale)) o.u8(v);
    } else if (flags & kQuat48) {
        for (uint16_t v : EncodeQuat48(k.quat)) o.u16(v);
    } else {
        for (float v : k.quat) o.f32(v);
    }
    // Without kScaleXYZ a single full float is written, the x scale, and kScale48 has no effect.
    if (!(flags & kScaleXYZ))
        o.f32(k.scale[0]);
    else if (flags & kScale48)
        for (float v : k.scale) o.u16(EncodeScale48(v));
    else
        for (float v : k.scale) o.f32(v);
    o.u8(k.visible);
}

}  // namespace

// Example: 1.25 has whole 1 and fraction lround(63.75) = 64, giving 128 + 64 = 0x00C0; -1.25 gives
// 0x80C0.
uint16_t EncodeTrans48(float v) {
    // Stored as whole part (8 bits) and a fraction in 255ths (7 bits), sign in bit 15.
    float a = std::fabs(v);
    // The limits keep the whole part in bits 7 to 14 and the fraction in bits 0 to 6, so neither
    // can spill into its neighbour or the sign.
    int whole = std::min(255, int(a));
    int frac = std::clamp(int(std::lround((a - whole) * 255.0f)), 0, 127);
    return uint16_t((v < 0 ? 0x8000 : 0) | (whole << 7) | frac);
}

// Example: 1.5 gives whole 1 and fraction lround(511.5) = 512, so 1024 + 512 = 0x0600. Negative
// input becomes 0, and 64 or more saturates at 0xFFFF.
uint16_t EncodeScale48(float v) {
    // Whole part above bit 10, fraction in 1023ths below.
    float a = std::max(0.0f, v);
    int whole = std::min(63, int(a));
    int frac = std::clamp(int(std::lround((a - whole) * 1023.0f)), 0, 1023);
    return uint16_t((whole << 10) | frac);
}

std::array<uint16_t, 3> EncodeQuat48(const std::array<float, 4>& q) {
    // Smallest three: the largest component is left out and rebuilt from the other three.
    int missing = 0;
    // The strict comparison keeps the lowest index on a tie, so equal components give a repeatable
    // choice.
    for (int i = 1; i < 4; ++i)
        if (std::fabs(q[i]) > std::fabs(q[missing])) missing = i;
    float rest[3];
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != missing) rest[n++] = q[i];
    std::array<uint16_t, 3> out{};
    for (int i = 0; i < 3; ++i) {
        // Maps -1..1 onto 0..32767, which leaves bit 15 free for the markers below. The identity
        // (0, 0, 0, 1) drops w, and its three zeros become lround(16383.5) = 0x4000; with both
        // index bits set the result is C000 C000 4000.
        long v = std::lround((rest[i] + 1.0f) * 0.5f * 32767.0f);
        out[i] = uint16_t(std::clamp(v, 0L, 32767L));
    }
    // Which one is missing: bit 15 of the first (low) and of the second (high); sign in the third.
    const bool lowBit = missing == 1 || missing == 3;
    const bool highBit = missing == 2 || missing == 3;
    if (lowBit) out[0] |= 0x8000;
    if (highBit) out[1] |= 0x8000;
    if (q[missing] < 0) out[2] |= 0x8000;
    return out;
}

// Maps each component to a byte, with -1 at 0 and 2 * scale - 1 at 255; results outside are
// clamped. With scale 1, 0 becomes lround(127.5) = 128 and 1 becomes 255. The scale is a divisor,
// so it must not be zero.
std::array<uint8_t, 4> EncodeQuat64(const std::array<float, 4>& q, float scale) {
    std::array<uint8_t, 4> out{};
    for (int i = 0; i < 4; ++i) {
        long v = std::lround((q[i] + 1.0f) * 255.0f / (2.0f * scale));
        out[i] = uint8_t(std::clamp(v, 0L, 255L));
    }
    return out;
}

std::vector<uint8_t> Write(const Model& m) {
    Out o;
    o.str(m.leading);
    // The reader sees no flags without the version block or without the "flag" value.
    const uint32_t flags = m.versionBlock && m.writeFlagTag ? m.flags : 0;
    if (m.versionBlock) {
        o.tagged("vers", m.version);
        if (m.writeFlagTag) o.tagged("flag", m.flags);
        o.tagged("ntxt", CountOr(m.textureCountOverride, m.textures.size()));
    } else {
        o.u32(0x2D2D2D2D);  // skipped, whatever it holds
        o.u32(CountOr(m.textureCountOverride, m.textures.size()));
    }
    o.tagged("nmtl", uint32_t(m.materials.size()));
    o.tagged("ngeo", uint32_t(m.chunks.size()));
    o.tagged("nbon", CountOr(m.boneCountOverride, m.bones.size()));
    // The frame count has no tag of its own and directly follows the bone count.
    o.u32(m.frameCount);
    o.tagged("npem", uint32_t(m.particles.size()));
    // Without the ribbon bit both this count and the ribbon section are left out, even if the
    // model has ribbons.
    if (flags & kHasRibbon) o.tagged("nrem", uint32_t(m.ribbons.size()));
    o.tagged("nact", uint32_t(m.actions.size()));

    for (const auto& t : m.textures) o.str(t);

    for (const auto& mt : m.materials) {
        o.u32(mt.unused);
        o.u32(mt.flags);
        o.i32(mt.textureId);
        o.i32(mt.uTile);
        o.i32(mt.vTile);
        o.i32(mt.startFrame);
        o.f32(mt.storedPlaybackRate);
        o.f32(mt.uSpeed);
        o.f32(mt.vSpeed);
        // An override changes just the number; the keys that follow are still the whole list.
        o.i32(mt.colorKeyCount.value_or(int32_t(mt.keys.size())));
        for (const auto& k : mt.keys) {
            o.u8(k.a);
            o.u8(k.r);
            o.u8(k.g);
            o.u8(k.b);
            o.f32(k.u);
            o.f32(k.v);
        }
    }

    if (flags & kSampleAnim) {
        o.u32(m.sampleRate);
        o.u32(uint32_t(m.sampleFrames.size()));
        for (int32_t f : m.sampleFrames) o.i32(f);
        // Runs over the actions, not the lists, so there is one list per action. An action with no
        // list gets a count of 0, and surplus lists are not written.
        for (size_t a = 0; a < m.actions.size(); ++a) {
            const auto empty = std::vector<int32_t>{};
            const auto& list = a < m.actionFrameLists.size() ? m.actionFrameLists[a] : empty;
            o.u32(uint32_t(list.size()));
            for (int32_t f : list) o.i32(f);
        }
    }

    for (const auto& bn : m.bones) {
        // A raw head replaces the tag and ignores parent. The extras and their count follow only
        // when bit 0 of the head is set.
        if (bn.rawHead) {
            o.u32(bn.head);
            if (bn.head & 1) {
                o.i32(bn.extraCount.value_or(int32_t(bn.extras.size())));
                for (const auto& e : bn.extras) {
                    o.str(e.a);
                    o.raw(e.mid.data(), 8);
                    o.str(e.b);
                }
            }
        } else if (bn.parent < 0) {
            o.tag("bone");
        } else {
            o.tag("bonX");
            o.i32(bn.parent);
        }
        o.str(bn.name);
        for (float v : bn.matrix) o.f32(v);
        // No key count is stored with a bone. The header's frameCount is the one frame total in
        // the file, so the two must be kept in step when building a model.
        for (const auto& k : bn.keys) WriteKey(o, k, flags);
    }

    for (const auto& p : m.particles) {
        o.u32(p.head);
        o.str(p.name);
        o.u32(p.flags);
        o.i32(p.parentBone);
        o.i32(p.count);
        for (float v : {p.speed, p.variation, p.coneAngle, p.lifeSpan, p.emissionRate, p.width, p.height})
            o.f32(v);
        o.u32(p.blendMode);
        o.u32(p.part);
        for (float v : {p.tailStartLength, p.tailLength, p.tailSpeed, p.middleTime, p.gravity}) o.f32(v);
        if (flags & kHasSequenceFrame) {
            o.i32(p.numLoop);
            o.i32(p.rows);
            o.i32(p.cols);
        }
        for (float v : p.colors) o.f32(v);
        for (float v : p.alphas) o.f32(v);
        for (float v : p.scaling) o.f32(v);
        o.i32(p.textureId);
        for (const auto* v : {&p.pivot, &p.planeNormal, &p.planeX, &p.planeY})
            for (float f : *v) o.f32(f);
        // The byte announces whether the range follows, so it and the condition must test the same
        // field. The two rotation ranges below work alike.
        o.u8(p.randomScale);
        if (p.randomScale) {
            o.f32(p.randomScaleBegin);
            o.f32(p.randomScaleEnd);
        }
        for (float f : p.rotateVec) o.f32(f);
        o.u8(p.randomRotateVec);
        if (p.randomRotateVec)
            for (float f : p.rotateVecMinMax) o.f32(f);
        for (float f : p.rotateVel) o.f32(f);
        o.u8(p.randomRotateVel);
        if (p.randomRotateVel)
            for (float f : p.rotateVelMinMax) o.f32(f);
        o.i32(p.trailing);
    }

    if (flags & kHasRibbon) {
        for (const auto& r : m.ribbons) {
            o.tag("ribb");
            o.u32(512);
            // Taken after the tag and the size word, since the 512 covers just the body.
            const size_t start = o.b.size();
            o.fixed(r.name, 80);
            o.fixed(r.parentBoneName, 80);
            o.fixed(r.bindPartName, 80);
            o.i32(r.parentBone);
            o.i32(r.textureId);
            o.u32(r.edgePerSec);
            o.u32(r.edgeLifeSec);
            o.u32(r.blendMode);
            o.u32(r.vertexColor);
            o.u32(r.vertexAlpha);
            o.i32(r.maxElementCount);
            o.u32(r.edgeDimensions);
            for (const auto& n : r.nodes)
                for (float f : n) o.f32(f);
            for (const auto& n : r.randomRanges)
                for (float f : n) o.f32(f);
            for (float f : r.floats) o.f32(f);
            o.raw(r.bytes.data(), r.bytes.size());
            // The fields so far come to 502 bytes: 240 of names, 36 of numbers, 192 of vectors, 24
            // of floats and 10 raw bytes. This pair and the two words after it make 512.
            o.u16(0);
            const int32_t keyCount = r.keyFrameCount.value_or(int32_t(r.keyFrames.size()));
            o.i32(keyCount);
            o.u32(0);
            // Guards the size word already written: a field added or resized above fails here
            // instead of shifting later data.
            if (o.b.size() - start != 512) throw std::logic_error("ribbon record is not 512 bytes");
            // The written count decides whether the block exists, but its size and contents come
            // from the list. An override of 5 with two key frames still writes 112 bytes, while an
            // override of 0 drops them.
            if (keyCount > 0) {
                o.tag("rani");
                // A key frame is 14 floats: three vectors, a colour, alpha and time, so 56 bytes.
                o.u32(uint32_t(r.keyFrames.size() * 56));
                for (const auto& k : r.keyFrames) {
                    for (const auto* v : {&k.offset, &k.scale, &k.rotate})
                        for (float f : *v) o.f32(f);
                    for (float f : k.rgb255) o.f32(f);
                    o.f32(k.alpha);
                    o.f32(k.time);
                }
            }
        }
    }

    for (const auto& a : m.actions) {
        o.i32(0);
        o.str(a.name);
        o.i32(a.start);
        o.i32(a.end);
        o.i32(a.hit);
        o.i32(a.unused);
        o.i32(a.ribbonStart);
        o.i32(a.ribbonEnd);
    }

    // Without a mesh, the vertices, triangles, bone groups and chunks are all left out, though the
    // header's "ngeo" still counts the chunks.
    if (m.skinnedMesh) {
        o.tag("skmh");
        o.u32(CountOr(m.vertexCountOverride, m.vertices.size()));
        for (const auto& v : m.vertices) {
            for (float f : v.pos) o.f32(f);
            for (float f : v.nrm) o.f32(f);
            for (float f : v.uv) o.f32(f);
            o.u32(v.color);
            for (float f : v.weights) o.f32(f);
            o.raw(v.bones.data(), 4);
        }
        o.u32(uint32_t(m.triangles.size()));
        for (const auto& t : m.triangles)
            for (uint16_t i : t) o.u16(i);
        o.u32(uint32_t(m.boneGroups.size()));
        for (const auto& g : m.boneGroups) {
            o.i32(int32_t(g.size()));
            for (uint32_t id : g) o.u32(id);
        }
        // Same number as "ngeo" in the header; both come from the list, so they agree.
        o.u32(uint32_t(m.chunks.size()));
        for (const auto& c : m.chunks) {
            o.str(c.name);
            o.str(c.script);
            o.i32(c.material);
            o.u8(c.kind);
            if (flags & kHasRenderFlag) o.u32(c.renderFlag);
            if (flags & kHasMtlFlag) o.u32(c.materialType);
            if (flags & kHasGeoFlag) o.u32(c.geometryType);
            o.i32(c.visibleBone);
            o.u32(uint32_t(c.parts.size()));
            for (const auto& p : c.parts) {
                o.i32(p.vStart);
                o.i32(p.vCount);
                o.i32(p.tStart);
                o.i32(p.tCount);
                o.i32(p.group);
            }
        }
    } else {
        o.u32(0);  // anything but the mesh tag
    }

    if (flags & kHasBBox) {
        o.u32(0);
        for (float f : m.bbox) o.f32(f);
    }
    return o.b;
}

// The 12-byte header stays plain and the key is applied to the zlib stream alone. XOR undoes
// itself, so the same key restores the stream.
std::vector<uint8_t> PackText(const std::vector<uint8_t>& text, const std::string& key, int32_t sizeField) {
    if (key.size() != 32) throw std::invalid_argument("the packed-text key has 32 characters");
    // cap goes into compress2 as the room available and comes back as the length used, hence the
    // resize afterwards.
    uLongf cap = compressBound(uLong(text.size()));
    std::vector<uint8_t> z(cap);
    if (compress2(z.data(), &cap, text.data(), uLong(text.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    z.resize(cap);
    std::vector<uint8_t> out = {0x4D, 0x50, 0x3A, 0};
    // Only -1 means the real text length; any other value, including -2, is written as given.
    const int32_t size = sizeField >= 0 || sizeField < -1 ? sizeField : int32_t(text.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(size) >> (8 * i)));
    out.insert(out.end(), {0x45, 0x4E, 0x44, 0});
    // The key index counts from the start of the stream, not of the output, so byte 32 uses key[0]
    // again.
    for (size_t i = 0; i < z.size(); ++i) out.push_back(z[i] ^ uint8_t(key[i % 32]));
    return out;
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
    z_stream zs{};
    // Negative window bits make zlib leave out its header and checksum.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The bound depends on the stream's settings, so it is asked for after the init. It leaves
    // room for a single Z_FINISH call to complete.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    int rc = deflate(&zs, Z_FINISH);
    // total_out is read before deflateEnd, and the stream is released before the result check so
    // that a failure doesn't leak it.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace X2Writer
