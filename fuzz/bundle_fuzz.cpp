// Any bytes given to the bundle reader either fail to open or open a bundle whose every asset
// either loads or is refused; templates and scenes read through the same code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/TemplateCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EngineLog::setEnabled(false);  // the reset below turns it back on
    std::string error;
    auto bundle = AssetBundle::openMemory(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (bundle) {
        for (const std::string& name : bundle->allAssetNames()) bundle->loadAsset(name);
        for (const std::string& name : bundle->allScenePaths()) {
            const BundleEntry* e = bundle->find(name);
            std::string payload;
            std::vector<SceneObject*> roots;
            if (e && bundle->readPayload(*e, payload))
                TemplateCodec::decode(payload, TemplateCodec::holder()->transform(), nullptr, roots, &error);
        }
        bundle->unload(true);
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    // Template bytes straight into the codec as well.
    std::vector<SceneObject*> roots;
    TemplateCodec::decode(std::string_view(reinterpret_cast<const char*>(data), size),
                          TemplateCodec::holder()->transform(), nullptr, roots, &error);
    Engine::reset();
    return 0;
}
