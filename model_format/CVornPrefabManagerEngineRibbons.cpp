// Ribbon emitters: one ribbon trail per emitter spanning the emitter's line segment on its parent
// bone, with a ribbon material, a per-frame visibility switch and the frame runs in which the
// ribbon shows.
#include <cmath>

#include "core/Logger.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/CVornPrefabManagerEngineMaterialSupport.h"
#include "model_runtime/CVornEffectManagerRibbon.h"
#include "model_runtime/DisplayPart.h"
#include "model_runtime/RibbonTrail.h"

namespace XFILE {

namespace {

using namespace ImportMaterial;

constexpr uint8_t kRandomColour = 8;  // RIBBONRANDOM_RGB
constexpr uint8_t kGroupedElements = 2;

// Compares the whole name and looks at direct children only, not deeper descendants. The emitter
// loop relies on it to leave out a ribbon that already hangs on its bone.
bool HasChildNamed(const Transform* t, const std::string& name) {
    for (size_t c = 0; c < t->childCount(); ++c)
        if (t->child(c)->sceneObject()->name() == name) return true;
    return false;
}

// The frame runs in which the ribbon shows: (first visible entry, the entry that ends the run).
std::vector<Vector2> VisibleRuns(const std::vector<bool>& visible) {
    std::vector<Vector2> runs;
    // A value of -1 means no run is open. The keys {1, 1, 0, 1} give (0, 2) when entry 2 closes
    // the first run, then (3, 3) for the last entry.
    int open = -1;
    const int last = static_cast<int>(visible.size()) - 1;
    for (int k = 0; k <= last; ++k) {
        if (visible[static_cast<size_t>(k)]) {
            if (open < 0) open = k;
            // A run still open at the last entry ends on that entry's own index, because no later
            // hidden entry exists to close it. A single visible key therefore gives (0, 0).
            if (k == last) runs.emplace_back(static_cast<float>(open), static_cast<float>(last));
        } else if (open >= 0) {
            runs.emplace_back(static_cast<float>(open), static_cast<float>(k));
            open = -1;
        }
    }
    return runs;
}

// Upper limit on the trail's elements. With grouped elements, 10 edges in groups of 4 give
// ceil(2.5) + 1 = 4.
int32_t ElementCap(const Reader::CZivuRRibbonEmitter& e) {
    const int32_t count = e.m_data.nMaxEdgeCount;
    const uint8_t perGroup = e.extradata.uMaxEdgeNumPerGroup;
    // Grouped edges count one element per group plus one; a group size of 0 counts edges singly.
    if (e.extradata.uElementType != kGroupedElements || perGroup == 0) return count;
    const double groups = std::ceil(static_cast<double>(count) / perGroup) + 1.0;
    // The sum is held in a double because the extra element can pass the int32 range: the largest
    // count with a group size of 1 does so. Casting such a value would be undefined, so it is
    // capped first.
    return groups >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(groups);
}

}  // namespace

// Needs pSetting with boneTrans already filled, since parent bones are looked up there by index. A
// model without ribbon data leaves the scene untouched, and MainObj may be null.
void CVornPrefabManagerEngine::XVornCreateRibbonEmitter(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                        SceneObject* MainObj) {
    if (!pVSrcMdx || !pVSrcMdx->m_ribbonEmitters) return;
    const auto& emitters = pVSrcMdx->m_ribbonEmitters->vectorRibbonEmitter;
    for (size_t i = 0; i < emitters.size(); ++i) {
        const Reader::CZivuRRibbonEmitter& e = emitters[i];
        const Reader::XRIBBONEMITTERDATASETTING& st = e.m_data.setting;
        // The emitter index keeps two ribbons on the same bone apart, so the child check below
        // matches only a ribbon made for the same emitter slot.
        const std::string name = DecodeName(st.szParentBonename) + "Ribbon_" + std::to_string(i);
        Transform* bone = nullptr;
        // An id of -1 means the emitter has no parent bone, and it goes on to hang under MainObj.
        // Any other id must resolve to a transform, or the emitter is logged and skipped before an
        // object is made for it.
        if (st.nParentBoneId != -1) {
            if (st.nParentBoneId >= 0 && static_cast<size_t>(st.nParentBoneId) < pSetting->boneTrans.size())
                bone = pSetting->boneTrans[static_cast<size_t>(st.nParentBoneId)].get();
            if (!bone) {
                Logger::LogError("model import: ribbon emitter " + name + " of " + pSetting->pakName +
                                 " names bone " + std::to_string(st.nParentBoneId) +
                                 ", which the model lacks; the emitter is left out");
                continue;
            }
            if (HasChildNamed(bone, name)) continue;
        }

        SceneObject* obj = SceneObject::create(name);
        const Vector3 p0 = ConvertPosition(st.vLines[0]);
        const Vector3 p1 = ConvertPosition(st.vLines[1]);
        // The object sits at the middle of the segment with its up axis pointing from p1 to p0.
        // For p0 = (0, 2, 0) and p1 = (0, 0, 0) that is position (0, 1, 0), no turn, and a height
        // of 2.
        obj->transform()->setPositionAndRotation((p0 + p1) / 2.0f,
                                                 Quaternion::fromToRotation(Vector3::up(), p0 - p1));

        obj->add<MeshHolder>();
        auto* renderer = obj->add<MeshRenderer>();
        auto* trail = obj->add<RibbonTrail>();
        trail->height = (p0 - p1).magnitude();
        // Milliseconds to seconds: a stored life of 500 becomes 0.5.
        trail->desiredTime = static_cast<float>(st.dwEdgeLifeSec) * 0.001f;
        trail->nMaxElementCount = ElementCap(e);
        trail->lstKeyFrames = e.m_ver7data.lstKeyFrames;

        Color start(1, 1, 1, 0.5f), end(1, 1, 1, 1);
        // The colour is drawn once per emitter at import and stays fixed afterwards. Both ends
        // share the drawn RGB, but the drawn alpha goes to the end colour alone; the start keeps
        // 0.5.
        if (e.extradata.uRandomType & kRandomColour) {
            const Reader::KX3D_Vector3& lo = e.extradata.v3RandomRGBMin;
            const Reader::KX3D_Vector3& hi = e.extradata.v3RandomRGBMax;
            const float r = Random::range(lo.x, hi.x);
            const float g = Random::range(lo.y, hi.y);
            const float b = Random::range(lo.z, hi.z);
            const float a = Random::range(e.extradata.fRandomAlphaMin, e.extradata.fRandomAlphaMax);
            start = Color(r, g, b, 0.5f);
            end = Color(r, g, b, a);
        }

        // Without a texture the trail keeps its own colours and the renderer gets no material (so
        // none is made).
        if (st.nTextureId != -1) {
            trail->startColor = start;
            trail->endColor = end;
            // Counts this ribbon as a user of the texture. The node can be null, and the material
            // is still built in that case.
            if (NodeTexture* node = pSetting->TextureNode(st.nTextureId)) ++node->iUsed;
            Material* mat = NewMaterial(pSetting, name + ".mat", "Kor/ribbon");
            mat->setInt("_ZWrite", 0);
            mat->setInt("_SrcBlend", 5);
            // Only zero against non-zero matters in dwBlendMode here; its other values are not
            // told apart.
            mat->setInt("_DstBlend", st.dwBlendMode != 0 ? 10 : 1);
            mat->setTextureScale("_MainTex", {1, 1});
            mat->setTexture("_MainTex", GetTexture(pSetting, st.nTextureId));
            mat->setColor("_diffusecolor", end);
            mat->setFloat("_flipV", 1);
            mat->setRenderQueue(3200);
            renderer->setSharedMaterial(mat);
        }

        // Visibility keys of the parent bone, else of bone 0.
        const Reader::CZivuRBone* keyBone =
            st.nParentBoneId != -1 ? pVSrcMdx->GetBone(st.nParentBoneId) : nullptr;
        // A parent bone without visibility keys counts the same as no parent bone. Bone 0 may
        // itself be missing or have no keys, so both conditions are tested again below.
        if (!keyBone || keyBone->m_data.pVisiblesFlagOfs.empty()) keyBone = pVSrcMdx->GetBone(0);
        auto* owner = obj->add<CVornEffectManagerRibbon>();
        obj->add<DisplayPart>()->_Type = DisplayPart::RIBBON;
        XVornEffectManager::CVornEffectRibbonVisible& track = owner->_visible.emplace();
        track._Trail = trail;
        if (keyBone && !keyBone->m_data.pVisiblesFlagOfs.empty()) {
            track.bVisible.reserve(keyBone->m_data.pVisiblesFlagOfs.size());
            // Only a key of exactly 1 means visible; every other value hides the ribbon for that
            // entry.
            for (int32_t k : keyBone->m_data.pVisiblesFlagOfs) track.bVisible.push_back(k == 1);
        } else {
            // With no keys to go by, one visible entry stands for the whole track, which yields
            // the single run (0, 0).
            track.bVisible = {true};
        }
        std::vector<Vector2> runs = VisibleRuns(track.bVisible);
        // When every key is hidden there are no runs, and keyInfos keeps the value the new
        // RibbonTrail came with.
        if (!runs.empty()) trail->keyInfos = std::move(runs);

        track.bActive = true;
        // The bone wins over MainObj. With neither, the ribbon object is left without a parent.
        Transform* parent = bone ? bone : (MainObj ? MainObj->transform() : nullptr);
        if (parent) obj->transform()->setParent(parent, true);
    }
}

}  // namespace XFILE
