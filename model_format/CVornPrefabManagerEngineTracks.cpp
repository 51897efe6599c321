// Material tracks of built meshes and billboards: visibility keyed by a bone, texture scrolling,
// atlas tiles, colour and dissolve keys, taken from the material record and the bone keys.
#include "engine/Material.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/Texture.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_runtime/CVornEffectManagerMesh.h"

namespace XFILE {

namespace {

using namespace XVornEffectManager;

constexpr uint32_t kBillboardType = 2;
constexpr uint32_t kFlipFlag = 4;
constexpr uint32_t kUVClampBit = 0x4000000;
constexpr float kBodyGrey = 0.58431375f;  // 149 / 255

// The visibility keys of `boneId`, or of the nearest ancestor that has some; null when none has.
const std::vector<int32_t>* VisibilityKeys(const Reader::CVornMdx* mdx, const BuildingSetting* pSetting,
                                           int32_t boneId) {
    // Bone ids index _NodeBoneArray directly, so its size serves both as the range check and as
    // the limit on the climb.
    const size_t count = pSetting->_NodeBoneArray.size();
    // Parents form a forest; the step bound only guards against a record that says otherwise.
    for (size_t steps = 0; boneId >= 0 && static_cast<size_t>(boneId) < count && steps <= count; ++steps) {
        const Reader::CZivuRBone* bone = mdx->GetBone(boneId);
        // The result points into the bone record and is not a copy, so it must not outlive the
        // model or a change to that bone's keys.
        if (bone && !bone->m_data.pVisiblesFlagOfs.empty()) return &bone->m_data.pVisiblesFlagOfs;
        const NodeBone* parent = pSetting->_NodeBoneArray[static_cast<size_t>(boneId)]._ParentNode;
        boneId = parent ? parent->Nindex : -1;
    }
    return nullptr;
}

}  // namespace

// Adds the effect component and then creates only the tracks that the material record calls for;
// the visibility track is the one made in every case. _mat may be null and is the material whose
// properties are set here, while the texture wrap mode is changed through _Mtl._Mat.
void CVornPrefabManagerEngine::XVornCreateObjectsPrefebMaterialEffect(
    CVornMdx* pVSrcMdx, BuildingSetting* pSetting, const Reader::XGEOCHUNKDATA& m_Data, const NodeMtl& _Mtl,
    SceneObject* tempObj, DisplayPart::PartType _type, Material* _mat) {
    const Reader::XMTLDATA& m = _Mtl.DataBase;
    auto* owner = tempObj->add<CVornEffectManagerMesh>();
    tempObj->add<DisplayPart>()->_Type = _type;
    owner->StartFrame = m.nStartFrame;

    CVornEffectMeshVisible& visible = owner->_visible.emplace();
    visible.bActive = true;
    // The id is stored unsigned, so 0xFFFFFFFF turns into -1 here, which means that no bone
    // controls visibility.
    const int32_t visibleBone = static_cast<int32_t>(m_Data.dwVisibleCtrlBoneId);
    if (visibleBone != -1 && pVSrcMdx) {
        // If neither the bone nor an ancestor has keys, bVisible stays empty while the track
        // remains active.
        if (const std::vector<int32_t>* keys = VisibilityKeys(pVSrcMdx, pSetting, visibleBone)) {
            visible.bVisible.reserve(keys->size());
            for (int32_t k : *keys) visible.bVisible.push_back(k == 1);
        }
    }

    // Either scroll speed or the animation flag is enough to need this track, so a material with
    // keyed offsets and no scrolling gets one too.
    if (m.fUSpeed != 0 || m.fVSpeed != 0 || m._uvanimate) {
        CVornEffectMeshUV& uv = owner->_uv.emplace();
        uv.fUSpeed = m.fUSpeed;
        // An unflipped billboard scrolls along U only.
        const bool unflippedBillboard = (m_Data.dwType & kBillboardType) && !(m_Data.dwFlag & kFlipFlag);
        // V runs the other way in the engine track: a stored speed of 0.5 becomes -0.5.
        uv.fVSpeed = unflippedBillboard ? 0.0f : -m.fVSpeed;
        uv._WrapMode = EffWrapMode::REPEATE;
        if (m._uvanimate) {
            uv.offestX.reserve(m.pColorKeyOfs.size());
            uv.offestY.reserve(m.pColorKeyOfs.size());
            // Offsets are stored for every colour key, zeros included, so that entry n of both
            // lists belongs to key n.
            for (const Reader::XCOLORKEYDATA& key : m.pColorKeyOfs) {
                uv.offestX.push_back(key.uoffset);
                uv.offestY.push_back(key.voffset);
                // A single non-zero offset switches the track to clamping, but only when neither
                // axis scrolls. Scrolling needs coordinates that repeat, so it keeps REPEATE.
                if ((key.uoffset != 0 || key.voffset != 0) && m.fUSpeed == 0 && m.fVSpeed == 0) {
                    uv._WrapMode = EffWrapMode::CLAMP;
                    if (!(m.dwFlag & kUVClampBit) && _mat) _mat->setFloat("_repeatUV", 1);
                }
            }
        }
        uv.bActive = true;
    }

    // A grid of 1 by 1 is the whole texture and needs no tile track.
    if (m.nUTile != 1 || m.nVTile != 1) {
        CVornEffectMeshFrameByFrame& frame = owner->_frame.emplace();
        frame.flipX = m.nUTile;
        frame.flipY = m.nVTile;
        frame.bActive = true;
        // The wrap mode is set on the texture object itself, so it holds for everything else that
        // draws with the same texture.
        if (Material* shared = _Mtl._Mat.get())
            if (Texture2D* tex = shared->mainTexture()) tex->setWrapMode(TextureWrapMode::Repeat);
    }

    if (!m.pColorKeyOfs.empty()) {
        CVornEffectMeshColor& color = owner->_color.emplace();
        color.bActive = true;
        // Animated colours keep one entry per key. Otherwise the first key alone becomes the
        // default colour and the later ones are ignored.
        if (m._coloranimate) {
            color._Color.reserve(m.pColorKeyOfs.size());
            for (const Reader::XCOLORKEYDATA& key : m.pColorKeyOfs)
                color._Color.emplace_back(key.dr, key.dg, key.db, key.alpha);
        } else {
            const Reader::XCOLORKEYDATA& key = m.pColorKeyOfs[0];
            color._DefaultColor = Color(key.dr, key.dg, key.db, key.alpha);
            // Other shaders do not get the three colours below; for them the key is only kept in
            // _DefaultColor.
            if (_mat && _mat->shader() && _mat->shader()->name() == MainMeshShaderName) {
                // A white body is drawn in the body grey.
                Color& c = color._DefaultColor;
                // The test is exact and ignores alpha, while the replacement sets alpha to 1. As c
                // is a reference, the track's default colour changes along with the material.
                if (c.r == 1 && c.g == 1 && c.b == 1) c = Color(kBodyGrey, kBodyGrey, kBodyGrey, 1);
                _mat->setColor("_BaseColor", c);
                _mat->setColor("_1st_ShadeColor", c);
                _mat->setColor("_2nd_ShadeColor", c);
            }
        }
    }

    if (!m.pDissolveThresholdKeyofs.empty()) {
        CVornEffectMeshDissolve& dissolve = owner->_dissolve.emplace();
        dissolve.bActive = true;
        dissolve._Dissolve = m.pDissolveThresholdKeyofs;
    }
}

}  // namespace XFILE
