/*
 * Turns a mesh into one flat byte string and back. The encoder writes the vertex count and
 * positions, a flag byte, the attributes that byte names, then bind poses, sub-mesh indices and
 * bounds. The decoder reads in exactly that order, so a change to one side needs the same change
 * to the other. It checks that the flagged attributes fit before sizing them, fills the mesh
 * through its setters, and hands it out only once the bytes are used up.
 */
#include "engine/MeshCodec.h"

#include "engine/BinaryStream.h"
#include "engine/EngineLog.h"
#include "engine/Mesh.h"

namespace {

// The low three bits are taken, so one byte has room for five UV sets, bits 8 to 128.
enum Flags : uint8_t { kNormals = 1, kColors = 2, kWeights = 4, kUV0 = 8 };  // UV set c: kUV0 << c

void vec3(ByteWriter& w, const Vector3& v) {
    w.f32(v.x);
    w.f32(v.y);
    w.f32(v.z);
}
Vector3 vec3(ByteReader& r) {
    // Declarators are initialised left to right, so the reads keep the writer's x, y, z order.
    const float x = r.f32(), y = r.f32(), z = r.f32();
    return {x, y, z};
}

}  // namespace

std::string MeshCodec::encode(const Mesh& m) {
    ByteWriter w;
    const size_t n = m.vertices().size();
    w.u32(static_cast<uint32_t>(n));
    for (const Vector3& v : m.vertices()) vec3(w, v);
    uint8_t flags = 0;
    if (!m.normals().empty()) flags |= kNormals;
    if (!m.colors().empty()) flags |= kColors;
    if (!m.boneWeights().empty()) flags |= kWeights;
    for (int c = 0; c < Mesh::kUVSets; ++c)
        if (!m.uv(c).empty()) flags |= static_cast<uint8_t>(kUV0 << c);
    // The per-vertex arrays carry no length of their own; decode takes each to be as long as the
    // vertex array. Normals plus UV set 1 give 1 | 16 = 17.
    w.u8(flags);
    for (const Vector3& v : m.normals()) vec3(w, v);
    // UV sets come before colours and weights in the data, although their flag bits are higher.
    for (int c = 0; c < Mesh::kUVSets; ++c) {
        for (const Vector2& uv : m.uv(c)) {
            w.f32(uv.x);
            w.f32(uv.y);
        }
    }
    for (const Color& c : m.colors()) {
        w.f32(c.r);
        w.f32(c.g);
        w.f32(c.b);
        w.f32(c.a);
    }
    for (const BoneWeight& bw : m.boneWeights()) {
        for (int k = 0; k < 4; ++k) w.i32(bw.boneIndex[k]);
        for (int k = 0; k < 4; ++k) w.f32(bw.weight[k]);
    }
    w.u32(static_cast<uint32_t>(m.bindPoses().size()));
    for (const Matrix4x4& p : m.bindPoses())
        for (float x : p.m) w.f32(x);
    w.u32(static_cast<uint32_t>(m.subMeshCount()));
    for (int s = 0; s < m.subMeshCount(); ++s) {
        w.u32(static_cast<uint32_t>(m.triangles(s).size()));
        for (int32_t i : m.triangles(s)) w.i32(i);
    }
    vec3(w, m.bounds().center);
    vec3(w, m.bounds().extents);
    return w.take();
}

std::unique_ptr<Mesh> MeshCodec::decode(const std::string& name, const std::string& bytes, std::string* why) {
    auto fail = [&](std::string reason) -> std::unique_ptr<Mesh> {
        // The caller may pass null for why; on success it is left untouched.
        if (why) *why = std::move(reason);
        return nullptr;
    };
    ByteReader r(bytes);
    const uint32_t n = r.count(12);
    std::vector<Vector3> pos(n);
    for (Vector3& v : pos) v = vec3(r);
    const uint8_t flags = r.u8();
    if (!r.ok()) return fail("mesh data is cut short");
    // Each present attribute needs its bytes: checked before anything is sized by n.
    size_t need = 0;
    if (flags & kNormals) need += 12;
    for (int c = 0; c < Mesh::kUVSets; ++c)
        if (flags & (kUV0 << c)) need += 8;
    if (flags & kColors) need += 16;
    if (flags & kWeights) need += 32;
    // A bit above the last UV set would announce data that no step below reads, and everything
    // after it would be misread.
    if (flags >= (kUV0 << Mesh::kUVSets)) return fail("mesh data has unknown attribute flags");
    // need is bytes per vertex. Dividing avoids the overflow n * need could have, and n != 0
    // guards the division. With normals and one UV set (20 bytes), 100 vertices and 1999 bytes
    // left, 1999 / 100 = 19, so the data is refused.
    if (n != 0 && need > r.remaining() / n) return fail("mesh data is cut short");

    // Refusals by the mesh's own checks come back as its logged error text.
    LogCapture capture;
    auto m = std::make_unique<Mesh>(name);
    auto refused = [&]() {
        const auto entries = capture.entries();
        return fail(entries.empty() ? "mesh data is inconsistent" : entries.back().text);
    };
    if (!m->setVertices(std::move(pos))) return refused();
    if (flags & kNormals) {
        std::vector<Vector3> v(n);
        for (Vector3& x : v) x = vec3(r);
        m->setNormals(std::move(v));
    }
    for (int c = 0; c < Mesh::kUVSets; ++c) {
        if (!(flags & (kUV0 << c))) continue;
        std::vector<Vector2> uv(n);
        for (Vector2& x : uv) {
            x.x = r.f32();
            x.y = r.f32();
        }
        m->setUV(c, std::move(uv));
    }
    if (flags & kColors) {
        std::vector<Color> cs(n);
        for (Color& c : cs) {
            c.r = r.f32();
            c.g = r.f32();
            c.b = r.f32();
            c.a = r.f32();
        }
        m->setColors(std::move(cs));
    }
    if (flags & kWeights) {
        std::vector<BoneWeight> ws(n);
        for (BoneWeight& bw : ws) {
            for (int k = 0; k < 4; ++k) bw.boneIndex[k] = r.i32();
            for (int k = 0; k < 4; ++k) bw.weight[k] = r.f32();
        }
        if (!m->setBoneWeights(std::move(ws))) return refused();
    }
    const uint32_t poses = r.count(64);
    std::vector<Matrix4x4> bind(poses);
    for (Matrix4x4& p : bind)
        for (float& x : p.m) x = r.f32();
    m->setBindPoses(std::move(bind));
    const uint32_t subs = r.count(4);
    m->setSubMeshCount(static_cast<int>(subs));
    for (uint32_t s = 0; s < subs && r.ok(); ++s) {
        const uint32_t k = r.count(4);
        std::vector<int32_t> idx(k);
        for (int32_t& i : idx) i = r.i32();
        // After a failed read the indices are not real data, so they are kept from the mesh; the
        // loop then ends and the check below reports the cut.
        if (r.ok() && !m->setTriangles(std::move(idx), static_cast<int>(s))) return refused();
    }
    Bounds b;
    b.center = vec3(r);
    b.extents = vec3(r);
    if (!r.ok()) return fail("mesh data is cut short");
    if (!r.atEnd()) return fail("mesh data has trailing bytes");
    m->setBounds(b);
    return m;
}
