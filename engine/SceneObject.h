// A scene object: a named node of the scene tree with a transform and ordered components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

class Transform;

class SceneObject final : public Object {
public:
    // A new active object at the root of the active scene, or under parent (local values zero).
    static SceneObject* create(std::string name = "New Object", Transform* parent = nullptr);
    // As create, with a transform of a derived kind (for example a rect transform).
    static SceneObject* createWith(std::string name, std::unique_ptr<Transform> transform,
                                   Transform* parent = nullptr);

    Transform* transform() const { return transform_; }
    Scene* scene() const;

    int layer() const { return layer_; }
    // 0..31; other values are refused with an error.
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    // For roots: survives scene unloads (moves to the keep scene). Ignored with a warning on children.
    void setKeepAcrossLoads(bool on);
    bool keepAcrossLoads() const { return keepAcrossLoads_; }

    // Adds a component of type T (constructed from args), running its created and enabled hooks
    // at once when the object is active in the hierarchy.
    template <class T, class... A>
    T* add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        c->hookBits_ = HookMaskOf<T>::value;
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    // Adds an already made component (hook bits as the component says).
    Component* addComponent(std::unique_ptr<Component> c);

    // Components in order, the transform not among them (it is always first: see transform()).
    const std::vector<Component*>& components() const { return components_; }
    size_t componentCount() const { return components_.size(); }

    // Component look-ups consider the transform first, then the components in order.
    template <class T>
    T* get() const {
        if (auto* t = dynamic_cast<T*>(transform_)) return t;
        for (Component* c : components_) {
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        if (auto* t = dynamic_cast<T*>(transform_)) out.push_back(t);
        for (Component* c : components_) {
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        }
        return out;
    }
    // Depth-first, pre-order, starting with this object; inactive objects only when asked.
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visitPreOrder(includeInactive, [&](const SceneObject* o) {
            found = o->get<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visitPreOrder(includeInactive, [&](const SceneObject* o) {
            if (auto* t = dynamic_cast<T*>(o->transform_)) out.push_back(t);
            for (Component* c : o->components_) {
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
            }
            return true;
        });
        return out;
    }
    // This object, then its parent, up to the root.
    template <class T>
    T* getInParents() const {
        for (const SceneObject* o = this; o; o = o->parentObject()) {
            if (T* t = o->get<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAllInParents() const {
        std::vector<T*> out;
        for (const SceneObject* o = this; o; o = o->parentObject()) {
            if (auto* t = dynamic_cast<T*>(o->transform_)) out.push_back(t);
            for (Component* c : o->components_) {
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
            }
        }
        return out;
    }
    // The first component whose type name is exactly typeName.
    Component* getByTypeName(std::string_view typeName) const;

    SceneObject* parentObject() const;

    // The first object active in the hierarchy named name in the loaded scenes (depth-first,
    // scenes in load order). A name holding "/" is a path from a root ("/a/b" or "a/b").
    static SceneObject* find(std::string_view name);

    // A deep copy of the template's tree: every component cloned, references into the tree
    // remapped to the copy, shared assets shared. The copy takes the template's active state, sits
    // under parent (keeping the template's local values) or at the root of the active scene (at
    // the template's world position and rotation, local scale kept), and its root is named the
    // template's name + "(Clone)".
    static SceneObject* copy(const SceneObject* original, Transform* parent = nullptr);

    // Sends method(arg) to the first active object named objectName; from any thread, delivered
    // on the main thread during the next frame to every live component that handles it.
    static void sendMessage(std::string objectName, std::string method, std::string arg);
    // Delivers now (main thread): true when some component handled it.
    bool deliverMessage(std::string_view method, std::string_view arg);

    // Tells every live component that the rect size changed.
    void notifyRectSizeChanged();

    // Visits this object and its descendants pre-order while fn returns true.
    template <class F>
    bool visitPreOrder(bool includeInactive, F&& fn) const;

protected:
    void destroyNow() override;

private:
    friend class Transform;
    friend class Component;
    friend class Scene;
    friend class ComponentLifecycle;
    explicit SceneObject(std::string&& name) : Object(std::move(name)) {}
    explicit SceneObject(const std::string& name) : Object(name) {}
    ~SceneObject() override;

    void attach(std::unique_ptr<Component> c);
    void detachComponent(Component* c);
    void updateActiveInHierarchy();
    static SceneObject* copyTree(const SceneObject* src, CloneMap& map);
    void markDestroying();
    void teardownHooks();
    void deleteTree();

    void installTransform(Transform* t, bool inlined);
    void placeUnder(Transform* parent);

    Transform* transform_ = nullptr;
    std::vector<Component*> components_;  // owned; the transform is apart (and may live inline, below)
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool keepAcrossLoads_ = false;
    bool destroying_ = false;
    bool transformInline_ = false;
    Scene* scene_ = nullptr;  // set on roots
    // The plain transform lives inside its object: one allocation less per object.
    alignas(Transform) unsigned char inlineTransform_[sizeof(Transform)];
};

template <class F>
bool SceneObject::visitPreOrder(bool includeInactive, F&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(this)) return false;
    Transform* t = transform_;
    for (size_t i = 0; i < t->childCount(); ++i) {
        if (!t->child(i)->sceneObject()->visitPreOrder(includeInactive, fn)) return false;
    }
    return true;
}

template <class F>
void Scene::visit(F&& fn) const {
    for (Transform* r : roots_) {
        if (!r->sceneObject()->visitPreOrder(true, fn)) return;
    }
}
