// Materials of skinned mesh chunks: the main toon material of body meshes, the effect material of
// effect meshes, and the refraction material of effect meshes with a bump map.
#include "engine/Material.h"
#include "engine/Texture.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/CVornPrefabManagerEngineMaterialSupport.h"

namespace XFILE {

namespace {

using namespace ImportMaterial;
using Reader::XMTLDATA;

constexpr uint32_t kEffectMaterialFlag = 0x4000;  // alpha-blended material
constexpr uint32_t kAlphaMeshType = 0x40;
constexpr uint32_t kTwoSidedFlag = 0x10000;
// Looked up in the blend word of colour key 0 or in the material's own flag word, depending on the
// builder and on whether keys exist.
constexpr uint32_t kUVClampBit = 0x4000000;
constexpr uint32_t kDepthWriteRenderFlag = 0x10;  // in the chunk's second render-flag word

Color KeyColor(const Reader::XCOLORKEYDATA& k) {
    return {k.dr, k.dg, k.db, k.alpha};
}

// Fills the fixed toon shading values first, then the optional parts: dissolve mask, two-sided
// drawing and specular highlight. A part the material does not use is left unset, so the shader's
// own default stays in force for it.
void MakeMainMaterial(Material* mat, BuildingSetting* pSetting, const XMTLDATA& m, int32_t mainBaseQueue) {
    Texture2D* tex = CVornPrefabManagerEngine::GetTexture(pSetting, TextureId(m.dwTextureID));
    mat->setTextureScale("_MainTex", {1, 1});
    mat->setTexture("_MainTex", tex);
    mat->setRenderQueue(mainBaseQueue);
    mat->setColor("_1st_ShadeColor", {0.883f, 0.883f, 0.883f, 1});
    mat->setColor("_2nd_ShadeColor", {0.745f, 0.745f, 0.745f, 1});
    mat->setFloat("_Use_BaseAs1st", 1);
    mat->setFloat("_Use_1stAs2nd", 1);
    mat->setFloat("_BaseColor_Step", 0.422f);
    mat->setFloat("_BaseShade_Feather", 0.0001f);
    mat->setFloat("_ShadeColor_Step", 0.064f);
    mat->setFloat("_1st2nd_Shades_Feather", 0.103f);
    mat->setFloat("_flipV", 1);
    mat->setFloat("_Outline_Width", 15);
    mat->setColor("_Outline_Color", {0.125f, 0.125f, 0.125f, 1});
    mat->setFloat("_IsBaseMapAlphaAsClippingMask", 1);
    if (m.bDissolve)
        mat->setTexture("_ClippingMask",
                        CVornPrefabManagerEngine::GetTexture(pSetting, m.nDissolveTextureID));
    if (m.dwFlag & kTwoSidedFlag) mat->setInt("_CullMode", 0);
    // The id is stored unsigned, so it has to go through TextureId before the test: 0xFFFFFFFF
    // becomes -1, meaning no specular map, and the whole highlight block is skipped.
    if (TextureId(m.dwSpecularTextureID) != -1) {
        mat->setColor("_HighColor", {1, 1, 1, 1});
        mat->setFloat("_HighColor_Power", 0.77f);
        mat->setFloat("_Is_SpecularToHighColor", 1);
        mat->setTexture("_Set_HighColorMask",
                        CVornPrefabManagerEngine::GetTexture(pSetting, TextureId(m.dwSpecularTextureID)));
    }
}

// The main texture of an effect material, with its wrap mode; a missing one is logged.
Texture2D* EffectMainTexture(BuildingSetting* pSetting, const XMTLDATA& m, bool clamp) {
    // The wrap mode belongs to the texture object, not the material. If two materials share one
    // Texture2D, the one built last decides the wrapping for both.
    Texture2D* tex = CVornPrefabManagerEngine::GetTexture(pSetting, TextureId(m.dwTextureID));
    if (tex)
        tex->setWrapMode(clamp ? TextureWrapMode::Clamp : TextureWrapMode::Repeat);
    else
        LogMissingTexture(pSetting, TextureId(m.dwTextureID));
    return tex;
}

void MakeEffectMaterial(Material* mat, BuildingSetting* pSetting, const XMTLDATA& m, bool depthWrite,
                        int32_t queue) {
    // A material without colour keys blends additively, keeps the wrap mode of its own flag and
    // takes a white tint (there is no key 0 to read them from).
    const bool hasKeys = !m.pColorKeyOfs.empty();
    // Only key 0 is read. The hasKeys test must guard each use of it, because indexing an empty
    // key list is undefined.
    const uint32_t blend = hasKeys ? m.pColorKeyOfs[0].dwBlendMode : 0;
    mat->setInt("_SrcBlend", 5);
    // The keyless case sets 1 directly, since EffectDstBlend with a blend word of 0 would fall
    // through to 10.
    mat->setInt("_DstBlend", hasKeys ? EffectDstBlend(blend, m.dwFlag) : 1);
    mat->setInt("_ZWrite", depthWrite ? 1 : 0);
    Texture2D* tex = EffectMainTexture(pSetting, m, ((hasKeys ? blend : m.dwFlag) & kUVClampBit) != 0);
    mat->setTextureScale("_MainTex", {1, 1});
    mat->setColor("_diffusecolor", hasKeys ? KeyColor(m.pColorKeyOfs[0]) : Color(1, 1, 1, 1));
    mat->setTexture("_MainTex", tex);
    if (m.bDissolve)
        mat->setTexture("_dissolve_tex",
                        CVornPrefabManagerEngine::GetTexture(pSetting, m.nDissolveTextureID));
    // A provisional value for chunks lying on the floor: the caller replaces it after this builder
    // returns.
    mat->setRenderQueue(queue);
}

// The clamp bit comes from the material flag here even when colour keys exist, unlike in
// MakeEffectMaterial. Without keys neither the tint nor the main texture is set, but the main
// texture is still looked up, so a missing one is still logged.
void MakeRefractionMaterial(Material* mat, BuildingSetting* pSetting, const XMTLDATA& m, bool billboard) {
    Texture2D* tex = EffectMainTexture(pSetting, m, (m.dwFlag & kUVClampBit) != 0);
    mat->setTextureScale("_MainTex", {1, 1});
    if (!m.pColorKeyOfs.empty()) {
        mat->setColor("_diffusecolor", KeyColor(m.pColorKeyOfs[0]));
        // The billboard refraction shader takes no main texture.
        if (!billboard) mat->setTexture("_MainTex", tex);
    }
    // Fixed and above both effect bases (3500 and 4100); the chunk's own queue offset is not
    // added.
    mat->setRenderQueue(4500);
    mat->setTexture("_refraction_tex",
                    CVornPrefabManagerEngine::GetTexture(pSetting, TextureId(m.dwBumpMapTextureID)));
    // The file's amount is scaled by 100 for the shader: 0.05 becomes 5.
    mat->setFloat("_refraction", m.fBumpMapAmount * 100.0f);
}

}  // namespace

// Builds the material for entry i of the model's material list and appends it to
// pSetting->_MtlStr. The result is the index in that list, not i, and is -1 when there is no such
// entry. Decisions come first (effect or main, refraction, billboard), then name and shader, then
// the matching builder.
int32_t CVornPrefabManagerEngine::XVornCreateMeshMaterialPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                                uint32_t dwType, uint32_t, int32_t i,
                                                                int32_t RenderQueue, int32_t, float, float,
                                                                const Reader::CZivuRGeoChunk* _Geo) {
    if (i < 0 || !pVSrcMdx || !pVSrcMdx->m_mtls ||
        static_cast<size_t>(i) >= pVSrcMdx->m_mtls->vMtlData.size())
        return -1;
    const XMTLDATA& m = pVSrcMdx->m_mtls->vMtlData[static_cast<size_t>(i)];

    const bool depthWrite = _Geo && (_Geo->m_uRenderFlag[1] & kDepthWriteRenderFlag);
    const NodeTexture* mainNode = pSetting->TextureNode(TextureId(m.dwTextureID));
    // A depth-writing chunk counts as an effect only if its main texture is a DDS; with another
    // texture type, depth writing alone leaves it a main material.
    const bool ddsWithDepth = depthWrite && mainNode && mainNode->_type == EngineTexType::DDS;
    const bool effect = (m.dwFlag & kEffectMaterialFlag) || (dwType & kAlphaMeshType) || ddsWithDepth;
    const bool lastOrder = _Geo && _Geo->m_RenderOrder == Reader::ERENDERORDER_4;
    const bool onFloor = _Geo && _Geo->m_GeometryType == Reader::EGEOMETRYTYPE_ONFLOOR;
    // The last render order raises the base for both kinds. An effect adds the chunk's offset to
    // it, so offset 5 gives 3505 or 4105, while a main material uses its base unchanged.
    const int32_t effectBaseQueue = lastOrder ? 4100 : 3500;
    const int32_t mainBaseQueue = lastOrder ? 4100 : 2501;

    // A material whose main texture id names no texture of the model is still made, without a main
    // texture, and said once (the effect kinds say it for every missing main texture).
    if (!mainNode && !effect) LogMissingTexture(pSetting, TextureId(m.dwTextureID));
    // A bump map matters only for effect materials; a main material that has one is still built by
    // MakeMainMaterial.
    const bool refraction = effect && TextureId(m.dwBumpMapTextureID) != -1;
    // The vertex count is read from class state, not from _Geo, so it must already describe this
    // chunk when the method is called.
    const bool billboard = _geovertexcount == 4;
    // Taken once and kept, because every call raises the texture's use count; the same string
    // names both the material and its list entry.
    const std::string name = NextMaterialName(pSetting, TextureId(m.dwTextureID));
    const std::string shader = !effect       ? MainMeshShaderName
                               : !refraction ? std::string("Kor/avmesh")
                               : billboard   ? std::string("Kor/bbrd/refraction")
                                             : std::string("Kor/avmesh/refraction");
    Material* mat = NewMaterial(pSetting, name, shader);

    if (!effect) {
        MakeMainMaterial(mat, pSetting, m, mainBaseQueue);
    } else {
        if (refraction)
            MakeRefractionMaterial(mat, pSetting, m, billboard);
        else
            MakeEffectMaterial(mat, pSetting, m, depthWrite, effectBaseQueue + RenderQueue);
        // Must follow the builders, as it overrides the queue they set, including the 4500 of
        // refraction. An offset of 3 ends at 2103.
        if (onFloor) {
            mat->setInt("_ZTest", 8);
            mat->setRenderQueue(RenderQueue + 2100);
        }
    }

    // The entry goes in last, so the index returned below is the one just added.
    pSetting->_MtlStr.push_back(NodeMtl{name, m, mat, nullptr, {}});
    return static_cast<int32_t>(pSetting->_MtlStr.size()) - 1;
}

}  // namespace XFILE
