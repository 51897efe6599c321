/*
 * Turns a scene stored in a loaded asset bundle into a live scene, either at once or through an
 * operation stepped on the main thread. Both ways end in the same build, which finds the entry,
 * decodes its roots under a holder and copies them into a new scene. The delayed way reposts
 * itself until activation is allowed, then builds, marks itself done and calls its listeners.
 */
#include "engine/SceneLoader.h"

#include <vector>

#include "engine/AssetBundle.h"
#include "engine/EngineLog.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/TemplateCodec.h"
#include "engine/Transform.h"

int SceneLoadOperation::addCompleted(std::function<void(SceneLoadOperation&)> fn) {
    int id = nextId_++;
    completed_.emplace(id, std::move(fn));
    return id;
}

void SceneLoadOperation::removeCompleted(int id) {
    completed_.erase(id);
}

namespace {
std::string sceneName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // "levels/Cave.v2.scene" gives "Cave.v2"; a dot in first place is kept, so ".scene" stays
    // whole.
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}
}  // namespace

Scene* SceneLoader::build(const std::string& path, LoadSceneMode mode, bool& found) {
    found = false;
    std::shared_ptr<AssetBundle> bundle;
    const BundleEntry* entry = nullptr;
    for (const auto& b : AssetBundle::loadedBundles()) {
        // The path is tried as given, then under "assets/"; the first bundle with a scene entry
        // for either wins.
        for (const std::string& candidate : {path, "assets/" + path}) {
            const BundleEntry* e = b->find(candidate);
            if (e && e->kind == AssetKind::Scene) {
                bundle = b;
                entry = e;
                break;
            }
        }
        if (entry) break;
    }
    if (!entry) return nullptr;
    found = true;
    std::string payload, why;
    std::vector<SceneObject*> roots;
    auto resolver = [](const std::string& n) { return AssetBundle::findLoadedAsset(n); };
    // Reading and decoding come before any scene is created or unloaded, so damaged data leaves
    // the loaded scenes as they were.
    if (!bundle->readPayload(*entry, payload, &why) ||
        !TemplateCodec::decode(payload, TemplateCodec::holder()->transform(), resolver, roots, &why)) {
        EngineLog::error("Scene '" + path + "' is damaged: " + why);
        found = false;
        return nullptr;
    }
    // Taken before the switch so an additive load can restore it; active() may create "Main" here.
    Scene* previous = Scene::active();
    Scene* scene = Scene::create(sceneName(path));
    std::vector<Scene*> old;
    if (mode == LoadSceneMode::Single) {
        // Collected first because unload() changes the list that loaded() refers to.
        for (Scene* s : Scene::loaded()) {
            if (s != scene) old.push_back(s);
        }
    }
    // The roots were read under the inactive holder; the scene receives copies, so their hooks
    // run now, with every reference already in place.
    Scene::setActive(scene);
    for (SceneObject* root : roots) {
        SceneObject* copy = SceneObject::copy(root);
        copy->setName(root->name());
        Object::destroyImmediate(root);
    }
    if (mode == LoadSceneMode::Single) {
        // Old scenes go only after the new one is filled, so the list of loaded scenes does not
        // run empty in between.
        for (Scene* s : old) Scene::unload(s);
        Scene::setActive(scene);
    } else {
        Scene::setActive(previous);
    }
    return scene;
}

bool SceneLoader::loadScene(const std::string& path, LoadSceneMode mode) {
    bool found = false;
    Scene* s = build(path, mode, found);
    if (!found) EngineLog::error("Scene '" + path + "' couldn't be loaded: it is in no loaded asset bundle");
    return s != nullptr;
}

std::shared_ptr<SceneLoadOperation> SceneLoader::loadSceneAsync(std::string path, LoadSceneMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->path_ = std::move(path);
    op->mode_ = mode;
    // The posted task shares ownership, so the load goes on even if the caller drops the
    // operation.
    MainThread::post([op] { step(op); });
    return op;
}

void SceneLoader::step(const std::shared_ptr<SceneLoadOperation>& op) {
    if (op->done_) return;
    if (op->stage_ == 0) {
        // First frame: the scene data is read. Activation comes at the earliest a frame later, so
        // whoever started the load can still hold it back.
        op->stage_ = 1;
        op->progress_ = 0.9f;
        MainThread::post([op] { step(op); });
        return;
    }
    if (!op->allowSceneActivation) {
        // Checks again in a new task, with progress staying at 0.9 while activation is held back.
        MainThread::post([op] { step(op); });
        return;
    }
    bool found = false;
    op->scene_ = build(op->path_, op->mode_, found);
    if (!found)
        EngineLog::error("Scene '" + op->path_ + "' couldn't be loaded: it is in no loaded asset bundle");
    op->progress_ = 1.0f;
    // Set on failure as well, with a null scene, and before the listeners run so they see a
    // finished operation.
    op->done_ = true;
    // Moved out so a listener can add or remove listeners without disturbing this loop.
    auto listeners = std::move(op->completed_);
    op->completed_.clear();
    for (auto& [id, fn] : listeners) fn(*op);
}
