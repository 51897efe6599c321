#pragma once
// Which skinned meshes of a model each bone drives, gathered once per model and dropped when the
// model changes: heroes and soul pets show or hide a decoration by its bone, and the meshes the
// bone moves go with it. Main thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

class ClientCharacter;
class SceneObject;
class SkinnedMeshRenderer;
class Transform;
struct HeroData;

class BoneMeshCache {
public:
    using BoneMap = std::unordered_map<Transform*, std::vector<WeakRef<SkinnedMeshRenderer>>>;

    void Clear() {
        m_dicBones.clear();
        m_built = false;
    }
    bool Built() const { return m_built; }
    const BoneMap& Bones() const { return m_dicBones; }
    // Every skinned mesh the bone drives has its object shown or hidden (only where it differs);
    // the cache is built from `model` on first use. Nothing without a model or bone.
    void SetBoneMeshRender(SceneObject* model, Transform* bonTrans, bool isShow);

    // For every skinned mesh under the root (inactive ones too), the renderer is listed once under
    // each bone it uses.
    static void GatherSkineMeshRenderer(SceneObject* rootObj, BoneMap& out);
    // The bones named by a weighted influence of any vertex; none without a mesh, weights or bones.
    static std::vector<Transform*> GatherSkinMeshTransform(SkinnedMeshRenderer* renderer);

    // A decoration of a hero row: the bone named at `uIndex` (found on the unit's model) is
    // switched with its meshes, and with `groups` the model's render group of that name too.
    // False when the row names nothing there.
    static bool ApplyDecoration(ClientCharacter& unit, BoneMeshCache& cache, const HeroData* row, int uIndex,
                                bool bShow, bool groups);

private:
    BoneMap m_dicBones;
    bool m_built = false;
};
