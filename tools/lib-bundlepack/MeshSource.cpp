/*
 * Parses a JSON mesh description and produces encoded mesh bytes. Each attribute is read into rows
 * of plain numbers, handed to a Mesh through its setters, and the finished mesh goes to MeshCodec.
 * Malformed JSON shapes and refusals by the mesh both end as a thrown Bad, which encode turns into
 * false plus a message. The caller's output is assigned last, so such a failure leaves it as it
 * was.
 */
#include "tools/lib-bundlepack/MeshSource.h"

#include <vector>

#include "engine/EngineLog.h"
#include "engine/Mesh.h"
#include "engine/MeshCodec.h"

namespace {

// Carries a message from any parsing depth straight to the catch in encode, so the helpers need no
// error returns.
struct Bad {
    std::string why;
};

// Rows of exactly n numbers.
std::vector<std::vector<float>> rows(const rapidjson::Value& doc, const char* key, size_t n) {
    std::vector<std::vector<float>> out;
    // A missing key yields an empty list, not an error; that is how optional attributes are left
    // out.
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd()) return out;
    if (!it->value.IsArray()) throw Bad{std::string("\"") + key + "\" must be a list"};
    for (const auto& row : it->value.GetArray()) {
        // The count is exact because callers read r[0] to r[n-1] unchecked. With n = 3, both [1,
        // 2] and [1, 2, 3, 4] are refused.
        if (!row.IsArray() || row.Size() != n)
            throw Bad{std::string("\"") + key + "\" entries must be lists of " + std::to_string(n) +
                      " numbers"};
        std::vector<float> r;
        for (const auto& x : row.GetArray()) {
            if (!x.IsNumber()) throw Bad{std::string("\"") + key + "\" holds something that is not a number"};
            r.push_back(static_cast<float>(x.GetDouble()));
        }
        out.push_back(std::move(r));
    }
    return out;
}

// IsInt refuses fractions and values outside 32 signed bits, such as 3000000000. Whether an index
// fits the vertices is left to the mesh.
std::vector<int32_t> indices(const rapidjson::Value& v, const char* what) {
    if (!v.IsArray()) throw Bad{std::string(what) + " must be a list of indices"};
    std::vector<int32_t> out;
    for (const auto& x : v.GetArray()) {
        if (!x.IsInt()) throw Bad{std::string(what) + " holds something that is not an index"};
        out.push_back(x.GetInt());
    }
    return out;
}

}  // namespace

bool MeshSource::encode(const rapidjson::Value& doc, const std::string& name, std::string& out,
                        std::string* error) {
    // Must exist before the first setter runs, since check reads from it what the mesh logged.
    LogCapture capture;
    // The setters answer only true or false, so the reason is taken from the newest captured log
    // entry, or is a general text when nothing was logged.
    auto check = [&](bool ok) {
        if (!ok) {
            const auto e = capture.entries();
            throw Bad{e.empty() ? "the mesh is inconsistent" : e.back().text};
        }
    };
    try {
        if (!doc.IsObject()) throw Bad{"a mesh source is a JSON object"};
        Mesh m(name);
        std::vector<Vector3> v3;
        for (const auto& r : rows(doc, "vertices", 3)) v3.emplace_back(r[0], r[1], r[2]);
        check(m.setVertices(std::move(v3)));
        std::vector<Vector3> normals;
        for (const auto& r : rows(doc, "normals", 3)) normals.emplace_back(r[0], r[1], r[2]);
        check(m.setNormals(std::move(normals)));
        static const char* kUV[Mesh::kUVSets] = {"uv", "uv2", "uv3", "uv4"};
        // kUV[c] names the JSON key of set c. If kUVSets grew, the added names would be null
        // pointers until listed here.
        for (int c = 0; c < Mesh::kUVSets; ++c) {
            std::vector<Vector2> uv;
            for (const auto& r : rows(doc, kUV[c], 2)) uv.emplace_back(r[0], r[1]);
            check(m.setUV(c, std::move(uv)));
        }
        std::vector<Color> colors;
        for (const auto& r : rows(doc, "colors", 4)) colors.emplace_back(r[0], r[1], r[2], r[3]);
        check(m.setColors(std::move(colors)));
        if (auto it = doc.FindMember("boneWeights"); it != doc.MemberEnd()) {
            if (!it->value.IsArray()) throw Bad{"\"boneWeights\" must be a list"};
            std::vector<BoneWeight> ws;
            for (const auto& e : it->value.GetArray()) {
                // Equal lengths of at most 4 let one index k fill both fixed arrays. Bones [2, 5]
                // with weights [0.75, 0.25] fill slots 0 and 1 and leave the others at their
                // defaults.
                if (!e.IsObject() || !e.HasMember("bones") || !e.HasMember("weights") ||
                    !e["bones"].IsArray() || !e["weights"].IsArray() || e["bones"].Size() > 4 ||
                    e["bones"].Size() != e["weights"].Size())
                    throw Bad{"\"boneWeights\" entries are {\"bones\": [up to 4], \"weights\": [as many]}"};
                BoneWeight bw;
                for (rapidjson::SizeType k = 0; k < e["bones"].Size(); ++k) {
                    if (!e["bones"][k].IsInt() || !e["weights"][k].IsNumber())
                        throw Bad{"\"boneWeights\" needs integer bones and numeric weights"};
                    bw.boneIndex[k] = e["bones"][k].GetInt();
                    bw.weight[k] = static_cast<float>(e["weights"][k].GetDouble());
                }
                ws.push_back(bw);
            }
            check(m.setBoneWeights(std::move(ws)));
        }
        std::vector<Matrix4x4> bind;
        for (const auto& r : rows(doc, "bindPoses", 16)) {
            Matrix4x4 p;
            for (int i = 0; i < 16; ++i) p.m[i] = r[static_cast<size_t>(i)];
            bind.push_back(p);
        }
        m.setBindPoses(std::move(bind));
        if (auto it = doc.FindMember("subMeshes"); it != doc.MemberEnd()) {
            if (!it->value.IsArray()) throw Bad{"\"subMeshes\" must be a list of index lists"};
            int s = 0;
            // The count is set before any sub-mesh is filled; s then numbers them in list order,
            // so two lists become sub-meshes 0 and 1.
            m.setSubMeshCount(static_cast<int>(it->value.Size()));
            for (const auto& sub : it->value.GetArray())
                check(m.setTriangles(indices(sub, "a sub-mesh"), s++));
        } else if (auto t = doc.FindMember("triangles"); t != doc.MemberEnd()) {
            // Read only when "subMeshes" is absent; if both keys are present, this one is ignored.
            check(m.setTriangles(indices(t->value, "\"triangles\"")));
        }
        // The bounds always follow the vertices.
        m.recalculateBounds();
        out = MeshCodec::encode(m);
        return true;
    } catch (const Bad& b) {
        if (error) *error = b.why;
        return false;
    }
}
