/*
 * Switches a model's optional parts by game quality and points its references at the cloned
 * objects after a copy.
 */
#include "model_runtime/ModelQualityConfig.h"

#include "engine/CloneMap.h"
#include "engine/SceneObject.h"
#include "units/ClientCharacterManager.h"

namespace {

void Show(const std::vector<WeakRef<SceneObject>>& objs, bool on) {
    for (const auto& ref : objs)
        if (SceneObject* o = ref.get())
            if (o->activeSelf() != on) o->setActive(on);
}

}  // namespace

void ModelQualityConfig::InitGameQuality() {
    const int32_t q = ClientCharacterManager::Instance()->GetGameQuality();
    // A first quality of 0 equals the initial qualityType, so the parts stay as they were set.
    if (q == qualityType) return;
    qualityType = q;
    // Quality 2 shows the middle parts only; 3 shows both.
    Show(middleQualityObjs, q > 1);
    Show(highQualityObjs, q > 2);
}

void ModelQualityConfig::remapReferences(const CloneMap& map) {
    for (auto& r : highQualityObjs) r = map.remap(r);
    for (auto& r : middleQualityObjs) r = map.remap(r);
}
