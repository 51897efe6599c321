/*
 * Switches a model's decoration by showing or hiding a bone's object together with the skinned
 * meshes whose vertices that bone moves. ApplyDecoration turns a hero row's name into a bone, and
 * SetBoneMeshRender finds that bone's meshes in a map gathered on first use. The map is keyed by
 * the bones of one model, so Clear must come before the cache serves another.
 */
#include "units/BoneMeshCache.h"

#include <algorithm>

#include "core/DataConfigData.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacter.h"

void BoneMeshCache::SetBoneMeshRender(SceneObject* model, Transform* bonTrans, bool isShow) {
    if (!model || !bonTrans) return;
    // The flag, not an empty map, tells that gathering was done, so a model without skinned meshes
    // is not searched again on each call.
    if (!m_built) {
        GatherSkineMeshRenderer(model, m_dicBones);
        m_built = true;
    }
    auto it = m_dicBones.find(bonTrans);
    if (it == m_dicBones.end()) return;
    for (const WeakRef<SkinnedMeshRenderer>& r : it->second)
        if (SkinnedMeshRenderer* renderer = r.get()) {
            SceneObject* obj = renderer->sceneObject();
            if (obj->activeSelf() != isShow) obj->setActive(isShow);
        }
}

void BoneMeshCache::GatherSkineMeshRenderer(SceneObject* rootObj, BoneMap& out) {
    if (!rootObj) return;
    for (SkinnedMeshRenderer* renderer : rootObj->getAllInChildren<SkinnedMeshRenderer>(true))
        for (Transform* bone : GatherSkinMeshTransform(renderer)) out[bone].emplace_back(renderer);
}

std::vector<Transform*> BoneMeshCache::GatherSkinMeshTransform(SkinnedMeshRenderer* renderer) {
    std::vector<Transform*> used;
    if (!renderer) return used;
    Mesh* mesh = renderer->sharedMesh();
    if (!mesh || mesh->boneWeights().empty() || renderer->boneCount() == 0) return used;
    const std::vector<Transform*> bones = renderer->bones();
    for (const BoneWeight& w : mesh->boneWeights())
        for (int i = 0; i < 4; ++i) {
            const int32_t index = w.boneIndex[i];
            // Written as a negated "greater than" so that a weight that is not a number is refused
            // along with zero and negative ones.
            if (!(w.weight[i] > 0) || index < 0 || static_cast<size_t>(index) >= bones.size()) continue;
            Transform* bone = bones[static_cast<size_t>(index)];
            if (bone && std::find(used.begin(), used.end(), bone) == used.end()) used.push_back(bone);
        }
    return used;
}

bool BoneMeshCache::ApplyDecoration(ClientCharacter& unit, BoneMeshCache& cache, const HeroData* row,
                                    int uIndex, bool bShow, bool groups) {
    if (!row || uIndex < 0 || static_cast<size_t>(uIndex) >= row->strDecoractionModelEffect.size())
        return false;
    const std::string& name = row->strDecoractionModelEffect[static_cast<size_t>(uIndex)];
    CVornManager* vm = unit.GetVornManager();
    // True here means only that the row names a decoration at this index; the bone may still be
    // missing.
    if (!vm) return true;
    if (Transform* bone = vm->GetBondTransByName(name)) {
        if (bone->sceneObject()->activeSelf() != bShow) bone->sceneObject()->setActive(bShow);
        cache.SetBoneMeshRender(unit.GetModelObject(), bone, bShow);
    }
    if (groups) vm->SetCustomGroupRender(name, bShow);
    return true;
}
