#pragma once
// The record of the current scene load: the queue keys of the scene's bundle and of its
// dependencies, the engine's scene operation, the completion callback and the done flag.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SceneLoadOperation;

namespace Saroq {

// Shared, so the scripts' boxes of it read nil once the manager that owns it is gone.
class LoadSceneInfo : public std::enable_shared_from_this<LoadSceneInfo> {
public:
    // The engine's asynchronous scene load, as far as the record needs it.
    class SceneOperation {
    public:
        virtual ~SceneOperation() = default;
        virtual float progress() const = 0;
        // The engine operation behind it (its allow-activation flag), or null.
        virtual std::shared_ptr<SceneLoadOperation> engineOperation() const { return nullptr; }
    };

    std::vector<std::string> dependsABName;  // "assetbundle/" + bundle name, scene bundle first
    std::shared_ptr<SceneOperation> asyncOperation;
    std::function<void()> callBack;
    bool isDone = false;
    std::string sceneName;

    // 1 when done; else the scene operation's progress, averaged half and half with the mean
    // download progress of the bundles when there are any (bundles not loading count 0).
    float progress() const;
};

}  // namespace Saroq
