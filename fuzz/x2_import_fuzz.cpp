// Any bytes imported through the whole road (parse, then every builder) either give a template
// or an answer of none; nothing may crash, and nothing half-built may stay behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Engine::reset();
        return true;
    }();
    (void)ready;
    using Importer = XFILE::CVornPrefabManagerEngine;
    int answers = 0;
    SceneObject* built = nullptr;
    Importer::StartImPort("fuzz", "xmodel/effect/fuzz.x2", std::vector<uint8_t>(data, data + size), true,
                          [&](const std::string&, SceneObject* root) {
                              ++answers;
                              built = root;
                          });
    Importer::Update();
    // Textures never load here (no bundles): every request answers at once, so one tick ends it.
    if (answers != 1) __builtin_trap();
    if (built) Object::destroyImmediate(built);
    Object::flushDestroys();
    Saroq::XFileAssetManager* xf = Saroq::XFileAssetManager::Instance();
    xf->DestroyKeptAssets();
    if (xf->XFileRoot()->childCount() != 0) __builtin_trap();
    return 0;
}
