#pragma once
// The asset manager's record of the current scene load, polled by the scripts for progress.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/SceneLoader.h"

namespace Saroq {

class LoadSceneInfo {
public:
    // Queue keys ("assetbundle/" + bundle name) of the scene's bundle and its dependencies.
    std::optional<std::vector<std::string>> dependsABName;
    std::shared_ptr<SceneLoadOperation> asyncOperation;
    std::function<void()> callBack;
    bool isDone = false;
    std::string sceneName;
    // Listener id of the completion on asyncOperation.
    int completionId = 0;

    // 1 when done; else the scene progress, averaged with the mean download progress of the
    // bundles when there are any.
    float progress() const;
};

}  // namespace Saroq
