// Geometry chunks of an imported model: one child object per chunk, a skinned mesh or a billboard.
#include <algorithm>
#include <charconv>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/DisplayPart.h"

namespace XFILE {

namespace {
// Cuts out each match and searches on from the same position, so text that only becomes a match by
// closing the gap, and starts before it, stays: "_hi_hidede" without "_hide" gives "_hide". The
// search text must not be empty, or the loop would never end.
std::string RemoveAll(std::string s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

// Hides without looking at the name, so the caller has to test for the suffix first. An object
// without a DisplayPart just has its renderer switched off.
void HidePart(SceneObject* obj, Renderer* renderer) {
    renderer->setEnabled(false);
    if (auto* part = obj->get<DisplayPart>()) part->_display = false;
}
}  // namespace

// Reads the number after the last '#' of a chunk name, with any "_hide" taken out first so that a
// hidden chunk keeps its offset: "wing#12_hide" gives 12, "wing#-5" gives -5, and a name without
// '#' gives 0.
int32_t CVornPrefabManagerEngine::ChunkRenderQueueOffset(const std::string& name) {
    const size_t hash = name.rfind('#');
    if (hash == std::string::npos) return 0;
    const std::string part = RemoveAll(name.substr(hash + 1), "_hide");
    int32_t v = 0;
    const char* first = part.data();
    const char* last = part.data() + part.size();
    if (first != last && *first == '+') ++first;  // a leading sign is accepted, like a plain decimal parse
    auto [ptr, ec] = std::from_chars(first, last, v);
    // The whole rest must be one number that fits: "#3b", a bare "#" or "#+", and a value beyond
    // int32_t all give 0 rather than a partial result.
    if (ec != std::errc() || ptr != last || first == last) return 0;
    return v;
}

// Runs after the bones are built, because the mesh path reads the bind poses, bone transforms and
// bone nodes that XVornCreateBonesPrefab leaves in pSetting.
void CVornPrefabManagerEngine::XVornCreateObjectsPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                        SceneObject* MainObj) {
    if (!pVSrcMdx->m_geometry || pVSrcMdx->m_geometry->vChunk.empty()) return;
    for (const auto& list : pVSrcMdx->m_geometry->vChunk) {
        for (const Reader::CZivuRGeoChunk& chunk : list) {
            const std::string name = DecodeName(chunk.m_data.szGeoName);
            // Made below the (still unturned, identity) root at once, so a chunk whose builder
            // stops early never lies outside the template.
            SceneObject* obj = SceneObject::create(name, MainObj->transform());
            const int32_t offset = ChunkRenderQueueOffset(name);
            // The billboard builder may destroy obj when the quad is too small or has no material,
            // so obj must not be used after this call.
            if (IsBillboardChunk(chunk.m_data.dwType, chunk.m_data.dwFlag))
                XVornCreateBBRD(pVSrcMdx, pSetting, chunk, chunk.m_data, offset, obj, name, 0);
            else
                XVornCreateMesh(pVSrcMdx, pSetting, MainObj, chunk, chunk.m_data, offset, obj, name, 0);
        }
    }
}

// Fills the vertex arrays and the mesh first, then asks for the material. The mesh and bones reach
// the renderer only at the end, once a material entry exists.
void CVornPrefabManagerEngine::XVornCreateMesh(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                               SceneObject* MainObj, const Reader::CZivuRGeoChunk& GeoChunk,
                                               const Reader::XGEOCHUNKDATA& m_Data, int32_t RenderQueue,
                                               SceneObject* tempObj, const std::string& Objname, int32_t) {
    auto* renderer = tempObj->add<SkinnedMeshRenderer>();
    const std::string& objName = tempObj->name();
    renderer->setUpdateWhenOffscreen(GetUpdateWhenOffScreen(pSetting->specialName, objName));
    // The one-bone test comes first, so it wins for an object that both tests match.
    if (GetNeedChangeQuality(pSetting->specialName, objName))
        renderer->setQuality(SkinQuality::Bone1);
    else if (GetNeedChangeQuality2(pSetting->specialName, objName))
        renderer->setQuality(SkinQuality::Bone2);
    tempObj->transform()->setParent(MainObj->transform(), true);

    const size_t n = m_Data.pVerticesOfs.size();
    // Projected geometry is shrunk to a fiftieth: a converted coordinate of 100 becomes 2. Normals
    // are not scaled.
    const float projectScale = GeoChunk.m_GeometryType == Reader::EGEOMETRYTYPE_PROJECT ? 0.02f : 1.0f;
    std::vector<Vector3> vertices(n), normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    for (size_t i = 0; i < n; ++i) {
        const auto& p = m_Data.pVerticesOfs[i];
        vertices[i] = ConvertPosition(p) * projectScale;
    }
    // Attributes whose count is not the vertex count are left out (a chunk without texture
    // coordinates is built without them).
    if (m_Data.pNormalsOfs.size() == n) {
        normals.resize(n);
        for (size_t i = 0; i < n; ++i) normals[i] = ConvertDirection(m_Data.pNormalsOfs[i]);
    }
    if (m_Data.pUVOfs[0].size() == n) {
        uvs.resize(n);
        for (size_t i = 0; i < n; ++i) uvs[i] = {m_Data.pUVOfs[0][i].u, m_Data.pUVOfs[0][i].v};
    }
    if (!m_Data.pVerticesColorOfs.empty() && m_Data.pVerticesColorOfs.size() == n) {
        colors.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = m_Data.pVerticesColorOfs[i];
            // The colour is packed as ARGB with alpha in the top byte: 0x80FF4000 gives red 1,
            // green about 0.25, blue 0 and alpha about 0.5.
            colors[i] = Color(float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f,
                              float(v & 255) / 255.0f, float(v >> 24) / 255.0f);
        }
    }
    std::vector<int32_t> triangles;
    triangles.reserve(m_Data.pIndicesOfs.size() * 3);
    for (const auto& f : m_Data.pIndicesOfs) {
        // Corners go in backwards, so a stored face (0, 1, 2) becomes 2, 1, 0. This flips the
        // winding, and stored order would turn the faces the other way round.
        triangles.push_back(f.nId[2]);
        triangles.push_back(f.nId[1]);
        triangles.push_back(f.nId[0]);
    }
    const size_t poseCount = pSetting->bindPoses.size();
    std::vector<BoneWeight> weights(n);
    for (size_t i = 0; i < n; ++i) {
        BoneWeight& w = weights[i];
        // A vertex without influences is bound fully to bone 0, so its weights still add up to 1.
        if (i >= m_Data.pBoneInfl.size() || m_Data.pBoneInfl[i].byNumBone == 0) {
            w.boneIndex[0] = 0;
            w.weight[0] = 1;
            continue;
        }
        const auto& pal = m_Data.pBoneInfl[i];
        // A BoneWeight is filled with at most four influences; further ones are dropped.
        const int count = std::min<int>(pal.byNumBone, 4);
        for (int k = 0; k < count; ++k) {
            if (pal.byBoneID[size_t(k)] < poseCount) {
                w.weight[k] = pal.fWeight[size_t(k)];
                w.boneIndex[k] = pal.byBoneID[size_t(k)];
            } else {
                // An influence on a bone the model lacks becomes weight 0 on bone 0, so it does
                // not pull the vertex.
                w.boneIndex[k] = 0;
                w.weight[k] = 0;
            }
        }
    }
    Mesh* mesh = NewAsset<Mesh>(pSetting, objName);
    mesh->setVertices(std::move(vertices));
    mesh->setTriangles(std::move(triangles));
    if (!uvs.empty()) mesh->setUV(0, std::move(uvs));
    if (!normals.empty()) mesh->setNormals(std::move(normals));
    mesh->setBoneWeights(std::move(weights));
    // Passed without a move, unlike the arrays above, because each mesh chunk of the model uses
    // the same bind poses.
    mesh->setBindPoses(pSetting->bindPoses);
    if (!colors.empty()) mesh->setColors(std::move(colors));
    mesh->recalculateBounds();

    // An id of 0xFFFFFFFF turns into -1 here and so counts as no bone.
    const int32_t visBone = static_cast<int32_t>(m_Data.dwVisibleCtrlBoneId);
    if (visBone >= 0 && static_cast<size_t>(visBone) < pSetting->_NodeBoneArray.size()) {
        std::string boneName;
        if (SceneObject* bo = pSetting->_NodeBoneArray[size_t(visBone)].Gameobj.get()) boneName = bo->name();
        // Lower case makes the search below match "Bone_Dye" as well.
        for (char& c : boneName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (boneName.find("bone_dye") != std::string::npos) tempObj->add<CVornEffectBoneDye>();
    }

    _geovertexcount = static_cast<int32_t>(m_Data.VerticesCot);
    const int32_t index =
        XVornCreateMeshMaterialPrefab(pVSrcMdx, pSetting, m_Data.dwType, m_Data.dwFlag,
                                      static_cast<int32_t>(m_Data.dwMtlID), RenderQueue, 0, 0, 0, &GeoChunk);
    // An entry can exist without a material, so the index and the pointer are tested separately.
    Material* mat = index >= 0 && size_t(index) < pSetting->_MtlStr.size()
                        ? pSetting->_MtlStr[size_t(index)]._Mat.get()
                        : nullptr;
    if (mat) {
        renderer->setSharedMaterial(mat);
        XVornCreateObjectsPrefebMaterialEffect(pVSrcMdx, pSetting, m_Data, pSetting->_MtlStr[size_t(index)],
                                               tempObj, DisplayPart::MESH, renderer->material());
        if (mat->shader() && mat->shader()->name().find("Kor") != std::string::npos) {
            renderer->setShadowCastingMode(ShadowCastingMode::Off);
            renderer->setReceiveShadows(false);
        }
    }
    // Stands before the return below, so a hidden chunk without a material entry is switched off
    // too.
    if (objName.find("_hide") != std::string::npos) HidePart(tempObj, renderer);
    if (index == -1) return;
    renderer->setSharedMesh(mesh);
    std::vector<Transform*> bones;
    bones.reserve(pSetting->boneTrans.size());
    // Null transforms keep their place, since bone indices and bind poses count in this same
    // order.
    for (const auto& t : pSetting->boneTrans) bones.push_back(t.get());
    renderer->setBones(bones);
    renderer->setLocalBounds(mesh->bounds());
}

}  // namespace XFILE
