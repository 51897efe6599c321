// Scenes: named sets of root objects. One is active (new roots go there); a keep scene holds
// the roots flagged to survive scene unloads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Transform;
class SceneObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<Transform*>& roots() const { return roots_; }
    size_t rootCount() const { return roots_.size(); }
    // Visits every object of the scene pre-order (inactive included) while fn returns true.
    template <class F>
    void visit(F&& fn) const;

    // The active scene; a first scene named "Main" is made on demand.
    static Scene* active();
    static void setActive(Scene* s);
    // A new, empty, loaded scene (not made active).
    static Scene* create(std::string name);
    // Loaded scenes in load order (the keep scene is not among them).
    static const std::vector<Scene*>& loaded();
    static Scene* byName(std::string_view name);
    // Destroys every root of the scene at once and drops it. The active scene passes to the first
    // remaining loaded scene.
    static void unload(Scene* s);
    static Scene* keepScene();
    // Destroys every scene and object (used between tests and at shutdown).
    static void destroyAll();
    // Objects alive in every scene, the keep scene included.
    static size_t objectCount();

private:
    friend class SceneObject;
    friend class Transform;
    explicit Scene(std::string name) : name_(std::move(name)) {}
    void addRoot(Transform* t);
    void insertRoot(Transform* t, size_t index);
    void removeRoot(Transform* t);
    int rootIndex(const Transform* t) const;

    std::string name_;
    bool loaded_ = true;
    std::vector<Transform*> roots_;
};
