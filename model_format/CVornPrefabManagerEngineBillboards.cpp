// Billboard chunks: the stored mesh is reduced to one quad between its four texture corners,
// facing along the object's Z axis, placed at the chunk's centre on the bone of its first vertex,
// with a billboard material that receives the quad's size and flip settings.
#include <array>
#include <cmath>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/CVornPrefabManagerEngineMaterialSupport.h"
#include "model_runtime/CVornEffectMeshBBRDRefresh.h"
#include "model_runtime/DisplayPart.h"

namespace XFILE {

namespace {

using namespace ImportMaterial;

constexpr float kPrecision = 1e-6f;  // Tool.PRECISION
constexpr uint32_t kFlipFlag = 4;    // chunk flag: a flipped (vertical-ground) billboard

bool Same(float a, float b) {
    return std::fabs(a - b) < kPrecision;
}

void HidePart(SceneObject* obj, Renderer* renderer) {
    if (obj->name().find("_hide") == std::string::npos) return;
    renderer->setEnabled(false);
    if (auto* part = obj->get<DisplayPart>()) part->_display = false;
}

}  // namespace

void CVornPrefabManagerEngine::XVornCreateBBRD(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                               const Reader::CZivuRGeoChunk& GeoChunk,
                                               const Reader::XGEOCHUNKDATA& m_Data, int32_t RenderQueue,
                                               SceneObject* tempObj, const std::string&, int32_t) {
    // Positions and the first coordinate set; a vertex past the stored coordinates reads (0, 0).
    const size_t n = m_Data.pVerticesOfs.size();
    const std::vector<Reader::XUVDATA>& uvs = m_Data.pUVOfs[0];
    auto uvOf = [&](size_t v) { return v < uvs.size() ? Vector2(uvs[v].u, uvs[v].v) : Vector2(0, 0); };
    std::vector<Vector3> p(n);
    Vector3 centre;
    for (size_t v = 0; v < n; ++v) {
        p[v] = ConvertPosition(m_Data.pVerticesOfs[v]);
        centre += p[v];
    }
    if (n > 0) centre /= static_cast<float>(n);

    float uMax = 0, vMax = 0, uMin = 1, vMin = 1;
    for (size_t v = 0; v < n; ++v) {
        const Vector2 t = uvOf(v);
        uMax = std::max(uMax, t.x);
        vMax = std::max(vMax, t.y);
        uMin = std::min(uMin, t.x);
        vMin = std::min(vMin, t.y);
    }

    // Corners: top-left, top-right, bottom-left, bottom-right; the last vertex classified wins.
    enum { TL, TR, BL, BR };
    std::array<Vector3, 4> cornerPos{centre, centre, centre, centre};
    std::array<size_t, 4> cornerIndex{0, 0, 0, 0};
    for (size_t v = 0; v < n; ++v) {
        const Vector2 t = uvOf(v);
        int corner = -1;
        if (Same(t.x, uMin) && Same(t.y, vMax))
            corner = TL;
        else if (Same(t.x, uMax) && Same(t.y, vMax))
            corner = TR;
        else if (Same(t.x, uMin) && Same(t.y, vMin))
            corner = BL;
        else if (Same(t.x, uMax) && Same(t.y, vMin))
            corner = BR;
        if (corner < 0) continue;
        cornerPos[corner] = p[v];
        cornerIndex[corner] = v;
    }

    const float w = (cornerPos[TL] - cornerPos[TR]).magnitude() / 2.0f;
    const float h = (cornerPos[TL] - cornerPos[BL]).magnitude() / 2.0f;
    // Too small to see (NaN sizes count as too small): the chunk is dropped.
    if (!(w >= 0.0001f) || !(h >= 0.0001f)) {
        Object::destroyImmediate(tempObj);
        return;
    }

    auto* renderer = tempObj->add<MeshRenderer>();
    auto* holder = tempObj->add<MeshHolder>();

    _geovertexcount = 4;
    const bool flip = (m_Data.dwFlag & kFlipFlag) != 0;
    const int32_t index = XVornCreateBBRDMaterialPrefab(pVSrcMdx, pSetting, m_Data.dwType, m_Data.dwFlag,
                                                        static_cast<int32_t>(m_Data.dwMtlID), RenderQueue, 0,
                                                        2 * w, 2 * h, flip ? &GeoChunk : nullptr, flip);
    Material* shared = index != -1 ? pSetting->_MtlStr[static_cast<size_t>(index)]._Mat.get() : nullptr;
    if (shared) {
        renderer->setSharedMaterial(shared);
        Material* own = renderer->material();
        XVornCreateObjectsPrefebMaterialEffect(pVSrcMdx, pSetting, m_Data,
                                               pSetting->_MtlStr[static_cast<size_t>(index)], tempObj,
                                               DisplayPart::BBRD, own);
        if (own->shader() && own->shader()->name().find("Kor") != std::string::npos) {
            renderer->setShadowCastingMode(ShadowCastingMode::Off);
            renderer->setReceiveShadows(false);
        }
    }

    auto* refresh = tempObj->add<CVornEffectMeshBBRDRefresh>();
    refresh->_Render = renderer;
    refresh->_name = "_bbrdScale";

    if (flip && index == -1) {
        Object::destroyImmediate(tempObj);
        return;
    }
    if (index != -1) {
        // The quad: corners (-w, h), (-w, -h), (w, h), (w, -h) with the matching corner coordinates.
        Mesh* quad = NewAsset<Mesh>(pSetting, tempObj->name());
        quad->setVertices({{-w, h, 0}, {-w, -h, 0}, {w, h, 0}, {w, -h, 0}});
        quad->setUV(
            0, {uvOf(cornerIndex[TL]), uvOf(cornerIndex[BL]), uvOf(cornerIndex[TR]), uvOf(cornerIndex[BR])});
        quad->setTriangles({0, 1, 2, 1, 3, 2});
        quad->recalculateBounds();
        holder->setSharedMesh(quad);

        // Placement: at the centre, on the bone of the first vertex (its first influence). A
        // billboard whose bone the model lacks hangs on the root, so it stays in the template.
        Transform* t = tempObj->transform();
        t->setPosition(centre);
        t->setLocalScale({1, 1, 1});
        Transform* bone = nullptr;
        if (!m_Data.pBoneInfl.empty()) {
            const size_t id = m_Data.pBoneInfl[0].byBoneID[0];
            if (id < pSetting->boneTrans.size()) bone = pSetting->boneTrans[id].get();
        }
        if (bone) {
            const Vector3 lossy = bone->lossyScale();
            t->setParent(bone, true);
            if (lossy.x < 0.001f || lossy.y < 0.001f || lossy.z < 0.001f) t->setLocalScale({1, 1, 1});
        } else if (SceneObject* root = pSetting->MainObj.get()) {
            t->setParent(root->transform(), true);
        }
    } else if (SceneObject* root = pSetting->MainObj.get()) {
        // Without a material the object keeps an empty mesh holder; it still hangs on the root so
        // that it stays part of the template rather than of the scene.
        tempObj->transform()->setParent(root->transform(), true);
    }
    HidePart(tempObj, renderer);
}

int32_t CVornPrefabManagerEngine::XVornCreateBBRDMaterialPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                                uint32_t dwType, uint32_t, int32_t i,
                                                                int32_t RenderQueue, int32_t, float _Height,
                                                                float _Width,
                                                                const Reader::CZivuRGeoChunk* _Geo, bool) {
    if (i < 0 || !pVSrcMdx || !pVSrcMdx->m_mtls ||
        static_cast<size_t>(i) >= pVSrcMdx->m_mtls->vMtlData.size())
        return -1;
    const Reader::XMTLDATA& m = pVSrcMdx->m_mtls->vMtlData[static_cast<size_t>(i)];
    const int32_t textureId = TextureId(m.dwTextureID);
    const std::string name = NextMaterialName(pSetting, textureId);
    Material* mat = nullptr;
    if (dwType & 2) {
        const bool flip = _Geo != nullptr;
        const int32_t baseQueue = _Geo && _Geo->m_RenderOrder == Reader::ERENDERORDER_4 ? 4100 : 3500;
        // Without colour keys: blend bits 0 and a white tint (there is no key 0 to read).
        const bool hasKeys = !m.pColorKeyOfs.empty();
        const Reader::XCOLORKEYDATA key = hasKeys ? m.pColorKeyOfs[0] : Reader::XCOLORKEYDATA{};
        mat = NewMaterial(pSetting, name, "Kor/bbrd");
        mat->setInt("_ZWrite", 0);
        mat->setInt("_SrcBlend", 5);
        mat->setInt("_DstBlend", EffectDstBlend(key.dwBlendMode, m.dwFlag));
        Texture2D* tex = GetTexture(pSetting, textureId);
        mat->setTextureScale("_MainTex", {1, 1});
        mat->setColor("_diffusecolor",
                      hasKeys ? Color(key.dr, key.dg, key.db, key.alpha) : Color(1, 1, 1, 1));
        mat->setFloat("_bbrd", flip ? 2.0f : 1.0f);
        mat->setFloat("_flipV", flip ? 1.0f : 0.0f);
        mat->setVector("_bbrdScale", flip ? Vector4(1, 1, -1, 1) : Vector4(1, 1, 1, 1));
        mat->setFloat("_bbrdheight", _Height);
        mat->setFloat("_bbrdwidth", _Width);
        mat->setRenderQueue(RenderQueue + baseQueue);
        mat->setTexture("_MainTex", tex);
    }
    pSetting->_MtlStr.push_back(NodeMtl{name, m, mat, nullptr, {}});
    return static_cast<int32_t>(pSetting->_MtlStr.size()) - 1;
}

}  // namespace XFILE
