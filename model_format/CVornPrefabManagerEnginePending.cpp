// Builders of the import that are not written yet. Each logs once per call and builds nothing, so
// the rest of the import runs: a mesh chunk gets no material (and so no mesh), a billboard chunk
// stays an empty object, and no particle system or ribbon trail is made. This file goes away as
// the real builders land.
#include "core/Logger.h"
#include "model_format/CVornPrefabManagerEngine.h"

namespace XFILE {

namespace {
void NotBuilt(const char* what) {
    Logger::LogError(std::string("model import: ") + what + " not built yet");
}
}  // namespace

int32_t CVornPrefabManagerEngine::XVornCreateMeshMaterialPrefab(CVornMdx*, BuildingSetting*, uint32_t,
                                                                uint32_t, int32_t, int32_t, int32_t, float,
                                                                float, const Reader::CZivuRGeoChunk*) {
    NotBuilt("mesh materials");
    return -1;
}

void CVornPrefabManagerEngine::XVornCreateBBRD(CVornMdx*, BuildingSetting*, const Reader::CZivuRGeoChunk&,
                                               const Reader::XGEOCHUNKDATA&, int32_t, SceneObject*,
                                               const std::string&, int32_t) {
    NotBuilt("billboards");
}

int32_t CVornPrefabManagerEngine::XVornCreateBBRDMaterialPrefab(CVornMdx*, BuildingSetting*, uint32_t,
                                                                uint32_t, int32_t, int32_t, int32_t, float,
                                                                float, const Reader::CZivuRGeoChunk*, bool) {
    NotBuilt("billboard materials");
    return -1;
}

void CVornPrefabManagerEngine::XVornCreateObjectsPrefebMaterialEffect(CVornMdx*, BuildingSetting*,
                                                                      const Reader::XGEOCHUNKDATA&,
                                                                      const NodeMtl&, SceneObject*,
                                                                      DisplayPart::PartType, Material*) {
    NotBuilt("material tracks");
}

void CVornPrefabManagerEngine::XVornCreateParticlePrefab(CVornMdx*, BuildingSetting*, SceneObject*) {
    NotBuilt("particle systems");
}

void CVornPrefabManagerEngine::XVornCreateRibbonEmitter(CVornMdx*, BuildingSetting*, SceneObject*) {
    NotBuilt("ribbon trails");
}

}  // namespace XFILE
