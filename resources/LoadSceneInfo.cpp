/*
 * Combines the engine's scene progress with the queue's per-bundle progress.
 */
#include "resources/LoadSceneInfo.h"

#include "resources/LoadManager.h"

namespace Saroq {

float LoadSceneInfo::progress() const {
    if (isDone) return 1.0f;
    float scene = asyncOperation ? asyncOperation->progress() : 0.0f;
    if (dependsABName.empty()) return scene;
    float sum = 0.0f;
    for (const auto& name : dependsABName) sum += LoadManager::Instance()->GetLoadingProgress(name);
    // Scene 0.4 with two bundles at 1.0 and 0.5 gives (0.4 + 0.75) * 0.5 = 0.575.
    return (scene + sum / static_cast<float>(dependsABName.size())) * 0.5f;
}

}  // namespace Saroq
