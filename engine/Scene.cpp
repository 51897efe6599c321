/*
 * Owns scenes in one list and tracks the loaded ones in a second list of raw pointers, beside
 * pointers to the active and the keep scene. Creating a scene enters it in both lists; the keep
 * scene enters only the owning one, so lookup by name misses it. Unloading destroys the roots
 * first, then removes the scene from both lists, which frees it.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <memory>

#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {
std::vector<std::unique_ptr<Scene>>& owned() {
    static std::vector<std::unique_ptr<Scene>> v;
    return v;
}
std::vector<Scene*>& loadedList() {
    static std::vector<Scene*> v;
    return v;
}
Scene* g_active = nullptr;
Scene* g_keep = nullptr;
}  // namespace

Scene* Scene::active() {
    if (!g_active) g_active = create("Main");
    return g_active;
}

void Scene::setActive(Scene* s) {
    // Null, unloaded and keep scenes are ignored, leaving the active scene as it was.
    if (s && s->loaded_ && s != g_keep) g_active = s;
}

Scene* Scene::create(std::string name) {
    owned().push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
    Scene* s = owned().back().get();
    loadedList().push_back(s);
    return s;
}

const std::vector<Scene*>& Scene::loaded() {
    return loadedList();
}

Scene* Scene::byName(std::string_view name) {
    // With duplicate names the scene loaded first wins.
    for (Scene* s : loadedList()) {
        if (s->name_ == name) return s;
    }
    return nullptr;
}

Scene* Scene::keepScene() {
    if (!g_keep) {
        owned().push_back(std::unique_ptr<Scene>(new Scene("KeepAcrossLoads")));
        g_keep = owned().back().get();
    }
    return g_keep;
}

void Scene::unload(Scene* s) {
    if (!s || s == g_keep || !s->loaded_) return;
    while (!s->roots_.empty()) {
        size_t before = s->roots_.size();
        Object::destroyImmediate(s->roots_.back()->sceneObject());
        if (s->roots_.size() == before) s->roots_.pop_back();  // never loop on a refusing object
    }
    s->loaded_ = false;
    auto& l = loadedList();
    l.erase(std::remove(l.begin(), l.end(), s), l.end());
    // After the last scene goes this is null, and the next active() makes a new "Main".
    if (g_active == s) g_active = l.empty() ? nullptr : l.front();
    auto& o = owned();
    // Erasing the owner deletes the scene, so s and other pointers to it dangle from here on.
    o.erase(std::remove_if(o.begin(), o.end(), [s](const std::unique_ptr<Scene>& p) { return p.get() == s; }),
            o.end());
}

void Scene::destroyAll() {
    // A copy, because unload() erases from the list being walked.
    auto scenes = loadedList();
    for (Scene* s : scenes) unload(s);
    if (g_keep) {
        while (!g_keep->roots_.empty()) {
            size_t before = g_keep->roots_.size();
            Object::destroyImmediate(g_keep->roots_.back()->sceneObject());
            if (g_keep->roots_.size() == before) g_keep->roots_.pop_back();
        }
    }
    owned().clear();
    loadedList().clear();
    g_active = nullptr;
    g_keep = nullptr;
}

size_t Scene::objectCount() {
    size_t n = 0;
    auto count = [&n](const Scene* s) {
        s->visit([&n](const SceneObject*) {
            ++n;
            return true;
        });
    };
    for (Scene* s : loadedList()) count(s);
    if (g_keep) count(g_keep);
    return n;
}

void Scene::addRoot(Transform* t) {
    roots_.push_back(t);
}

void Scene::insertRoot(Transform* t, size_t index) {
    // An index past the end appends: 9 with three roots becomes 3.
    index = std::min(index, roots_.size());
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), t);
}

void Scene::removeRoot(Transform* t) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), t), roots_.end());
}

int Scene::rootIndex(const Transform* t) const {
    auto it = std::find(roots_.begin(), roots_.end(), t);
    return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}
