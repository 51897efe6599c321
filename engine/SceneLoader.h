// Scene loads from bundles: a scene is a set of root templates stored in a scene bundle under its
// path (lower case). Loads run over later frames with progress; with activation held back they wait
// at 0.9; single mode replaces the loaded scenes, additive adds one.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Routine.h"

class Scene;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneLoadOperation : public PendingOperation {
public:
    bool isDone() const override { return done_; }
    float progress() const { return progress_; }
    bool allowSceneActivation = true;
    const std::string& path() const { return path_; }
    LoadSceneMode mode() const { return mode_; }
    // The scene made by the load; null until done, and when the scene was not found.
    Scene* scene() const { return scene_; }
    // Completion listeners run once, on the main thread, in the order added.
    int addCompleted(std::function<void(SceneLoadOperation&)> fn);
    void removeCompleted(int id);

private:
    friend class SceneLoader;
    std::string path_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    float progress_ = 0;
    bool done_ = false;
    int stage_ = 0;
    Scene* scene_ = nullptr;
    int nextId_ = 1;
    std::map<int, std::function<void(SceneLoadOperation&)>> completed_;
};

class SceneLoader {
public:
    static constexpr const char* kExtension = ".scene";
    // Starts a load of the scene at path from the open bundles; it advances once per frame.
    static std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string path, LoadSceneMode mode);
    // Loads at once (no frames pass); false when the scene is in no open bundle or is damaged.
    static bool loadScene(const std::string& path, LoadSceneMode mode);

private:
    static void step(const std::shared_ptr<SceneLoadOperation>& op);
    static Scene* build(const std::string& path, LoadSceneMode mode, bool& found);
};
