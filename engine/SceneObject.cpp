/*
 * Builds, switches, searches, copies and destroys the nodes of the scene tree. A new object gets
 * its transform, is linked under a parent or into a scene's root list, and only then is activated,
 * because activation reads the parent's state and may run component hooks. Copying keeps the same
 * order: copyTree builds an inactive tree, references are remapped, and hooks run last.
 * Destruction marks the subtree, runs the hooks, unlinks the tree and then frees it. Hooks may
 * change the tree under a running loop, so the loops re-check state or walk weak snapshots.
 */
#include "engine/SceneObject.h"

#include <algorithm>
#include <new>
#include <set>
#include <typeinfo>

#include "engine/CloneMap.h"
#include "engine/ComponentLifecycle.h"
#include "engine/EngineLog.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::create(std::string name, Transform* parent) {
    auto* o = new SceneObject(std::move(name));
    // The transform goes in first, since placeUnder links it and updateActiveInHierarchy reads its
    // parent.
    o->installTransform(new (o->inlineTransform_) Transform(), true);
    o->placeUnder(parent);
    o->updateActiveInHierarchy();
    return o;
}

SceneObject* SceneObject::createWith(std::string name, std::unique_ptr<Transform> transform,
                                     Transform* parent) {
    if (!transform) return create(std::move(name), parent);
    auto* o = new SceneObject(std::move(name));
    o->installTransform(transform.release(), false);
    o->placeUnder(parent);
    o->updateActiveInHierarchy();
    return o;
}

// The transform is kept out of components_, so the activation loop does not reach it; its hook
// bits are cleared and its created flag is set by hand here.
void SceneObject::installTransform(Transform* t, bool inlined) {
    t->hookBits_ = 0;
    t->owner_ = this;
    t->created_ = true;
    transform_ = t;
    transformInline_ = inlined;
}

void SceneObject::placeUnder(Transform* parent) {
    Transform* t = transform_;
    // A parent that is going away counts as no parent: the object becomes a root of the active
    // scene instead of joining a subtree about to be deleted.
    if (parent && !parent->isDestroyRequested() && !parent->sceneObject()->destroying_) {
        t->parent_ = parent;
        parent->children_.push_back(t);
    } else {
        scene_ = Scene::active();
        scene_->addRoot(t);
    }
}

// scene_ is kept on roots, so a child climbs to its root for the answer, and moving a root needs
// no update below it.
Scene* SceneObject::scene() const {
    const Transform* r = transform_->root();
    return r->sceneObject()->scene_;
}

SceneObject* SceneObject::parentObject() const {
    Transform* p = transform_->parent();
    return p ? p->sceneObject() : nullptr;
}

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        EngineLog::error("A layer must be between 0 and 31, got " + std::to_string(layer));
        return;
    }
    layer_ = layer;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on || destroying_) return;
    activeSelf_ = on;
    updateActiveInHierarchy();
}

// Combines the object's own flag with its parent's effective state. When nothing changes it stops
// and leaves the descendants alone: setActive(true) under an inactive parent gives true && false =
// false, equal to the old state, so no hook runs.
void SceneObject::updateActiveInHierarchy() {
    if (destroying_) return;
    Transform* p = transform_->parent();
    bool now = activeSelf_ && (p ? p->sceneObject()->activeInHierarchy_ : true);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Hooks may change the state again; each step re-checks so the last change wins.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_ == now; ++i) {
        Component* c = components_[i];
        if (now) {
            ComponentLifecycle::activate(c);
        } else {
            ComponentLifecycle::deactivate(c);
        }
    }
    // A hook changed the state again, and that nested call has already dealt with the children.
    if (activeInHierarchy_ != now) return;
    // Weak references, since a child's hooks may destroy or move its siblings; the parent check
    // below skips those that left.
    std::vector<WeakRef<Transform>> kids(transform_->children_.begin(), transform_->children_.end());
    for (auto& k : kids) {
        Transform* t = k.get();
        if (t && t->parent_ == transform_) t->sceneObject()->updateActiveInHierarchy();
    }
}

void SceneObject::setKeepAcrossLoads(bool on) {
    if (transform_->parent()) {
        EngineLog::warning("Keep-across-loads applies to root objects only: \"" + name() + "\"");
        return;
    }
    if (keepAcrossLoads_ == on) return;
    keepAcrossLoads_ = on;
    // Turning the flag off moves the root into the scene active now, which need not be the one it
    // came from. It leaves the old root list before scene_ is overwritten.
    Scene* target = on ? Scene::keepScene() : Scene::active();
    if (scene_ == target) return;
    if (scene_) scene_->removeRoot(transform_);
    scene_ = target;
    scene_->addRoot(transform_);
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.release();
    // The owner is set and the component listed before activation, as its hooks may use both. On
    // an inactive object activation waits for updateActiveInHierarchy.
    raw->owner_ = this;
    components_.push_back(raw);
    if (activeInHierarchy_ && !destroying_) ComponentLifecycle::activate(raw);
}

// Only unlinks the pointer and deletes nothing.
void SceneObject::detachComponent(Component* c) {
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

Component* SceneObject::getByTypeName(std::string_view typeName) const {
    if (transform_->typeName() == typeName) return transform_;
    for (Component* c : components_) {
        if (c->typeName() == typeName) return c;
    }
    return nullptr;
}

SceneObject* SceneObject::find(std::string_view name) {
    if (name.find('/') != std::string_view::npos) {
        // "/a/b" loses its leading slash, then splits into root name "a" and rest "b"; "/a" leaves
        // the rest empty and means the root itself.
        std::string_view path = name;
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        auto searchScene = [&](const Scene* s) -> SceneObject* {
            for (Transform* r : s->roots()) {
                // Roots may share a name, so one without an active match does not end the search.
                if (r->sceneObject()->name() != rootName) continue;
                Transform* t = rest.empty() ? r : r->find(rest);
                if (t && t->sceneObject()->activeInHierarchy()) return t->sceneObject();
            }
            return nullptr;
        };
        for (Scene* s : Scene::loaded()) {
            if (SceneObject* o = searchScene(s)) return o;
        }
        return searchScene(Scene::keepScene());
    }
    SceneObject* found = nullptr;
    auto searchScene = [&](const Scene* s) {
        for (Transform* r : s->roots()) {
            r->sceneObject()->visitPreOrder(false, [&](const SceneObject* o) {
                if (o->name() == name) found = const_cast<SceneObject*>(o);
                return found == nullptr;
            });
            if (found) return;
        }
    };
    for (Scene* s : Scene::loaded()) {
        searchScene(s);
        if (found) return found;
    }
    searchScene(Scene::keepScene());
    return found;
}

namespace {
// Said once per type, so a copy-heavy scene does not flood the log.
void warnNotCopyable(const Component& c, const SceneObject& owner) {
    static std::set<std::string, std::less<>> told;
    std::string_view type = c.typeName();
    if (told.find(type) != told.end()) return;
    told.emplace(type);
    EngineLog::warning("A component of type " + std::string(type) + " on \"" + owner.name() +
                       "\" cannot be copied; copies lack it");
}
}  // namespace

// Copies one object and recurses into its children, recording old and new pointers in the map.
// Nothing is activated here, and cloned references may still point into the source tree until copy
// remaps them.
SceneObject* SceneObject::copyTree(const SceneObject* src, CloneMap& map) {
    auto* o = new SceneObject(src->name());
    o->layer_ = src->layer_;
    o->activeSelf_ = src->activeSelf_;
    o->components_.reserve(src->components_.size());
    map.add(const_cast<SceneObject*>(src), o);
    // typeid asks for exactly Transform; copying a derived one this way would cut it down to its
    // base.
    if (typeid(*src->transform_) == typeid(Transform)) {
        o->installTransform(new (o->inlineTransform_) Transform(*src->transform_), true);
    } else {
        // A derived transform copies itself; one that cannot is copied as a plain one.
        std::unique_ptr<Component> ct = src->transform_->clone();
        // Ownership is released only once the cast succeeds; otherwise ct still deletes the clone.
        if (auto* t = dynamic_cast<Transform*>(ct.get())) {
            ct.release();
            o->installTransform(t, false);
        } else {
            o->installTransform(new (o->inlineTransform_) Transform(*src->transform_), true);
        }
    }
    map.add(src->transform_, o->transform_);
    for (Component* c : src->components_) {
        std::unique_ptr<Component> cc = c->clone();
        if (!cc) {
            warnNotCopyable(*c, *src);
            continue;
        }
        cc->owner_ = o;
        map.add(c, cc.get());
        o->components_.push_back(cc.release());
    }
    Transform* t = o->transform_;
    t->children_.reserve(src->transform_->children_.size());
    for (Transform* child : src->transform_->children_) {
        SceneObject* cc = copyTree(child->sceneObject(), map);
        cc->transform_->parent_ = t;
        t->children_.push_back(cc->transform_);
    }
    return o;
}

SceneObject* SceneObject::copy(const SceneObject* original, Transform* parent) {
    if (!original || original->destroying_) {
        EngineLog::error("Cannot copy a null or destroyed object");
        return nullptr;
    }
    CloneMap map;
    map.reserve(256);
    SceneObject* root = copyTree(original, map);
    // Remapping waits for the complete tree, since a component may refer to an object copied after
    // it. It includes inactive objects because the copies have not been activated yet, and it
    // precedes activation so that hooks see the copy's own references.
    root->visitPreOrder(true, [&](const SceneObject* o) {
        o->transform_->remapReferences(map);
        for (Component* c : o->components_) c->remapReferences(map);
        return true;
    });
    root->setName(original->name() + "(Clone)");
    Transform* t = root->transform_;
    if (parent && !parent->isDestroyRequested() && !parent->sceneObject()->destroying_) {
        t->parent_ = parent;
        parent->children_.push_back(t);
    } else {
        // At the root the copy stands where the template stands in the world.
        if (original->transform_->parent_) {
            // The template's parent does not come along, so world values become local ones: local
            // (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0) becomes (6, 0, 0).
            t->localPosition_ = original->transform_->position();
            t->localRotation_ = original->transform_->rotation();
        }
        root->scene_ = Scene::active();
        root->scene_->addRoot(t);
    }
    t->invalidate();
    root->updateActiveInHierarchy();
    return root;
}

void SceneObject::sendMessage(std::string objectName, std::string method, std::string arg) {
    // The task owns its strings, as it outlives this call. The name is looked up when the task
    // runs, so what counts is the tree at delivery.
    MainThread::post([objectName = std::move(objectName), method = std::move(method), arg = std::move(arg)] {
        SceneObject* o = find(objectName);
        if (!o) {
            EngineLog::warning("Message " + method + " for a missing object \"" + objectName + "\"");
            return;
        }
        if (!o->deliverMessage(method, arg)) {
            EngineLog::warning("Message " + method + " on \"" + objectName + "\" has no receiver");
        }
    });
}

bool SceneObject::deliverMessage(std::string_view method, std::string_view arg) {
    bool handled = false;
    std::vector<WeakRef<Component>> comps(components_.begin(), components_.end());
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || !c->isCreated()) continue;
        // onMessage stands left of ||, so it is called even when an earlier component handled the
        // message; the other way round, the first success would silence the rest.
        c->invokeHook("message", [&] { handled = c->onMessage(method, arg) || handled; });
    }
    return handled;
}

void SceneObject::notifyRectSizeChanged() {
    std::vector<WeakRef<Component>> comps(components_.begin(), components_.end());
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (c && c->isActiveAndEnabled()) c->invokeHook("rect size changed", [c] { c->onRectSizeChanged(); });
    }
}

void SceneObject::markDestroying() {
    destroying_ = true;
    for (Transform* t : transform_->children_) t->sceneObject()->markDestroying();
}

void SceneObject::teardownHooks() {
    // The whole subtree is marked first, so hooks can neither move children out nor remove
    // components while this walk runs; additions are caught by deleteTree.
    destroying_ = true;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->destroying_) continue;
        c->destroying_ = true;
        // A live component is made dead first, then its routines stop, and only then does it hear
        // that it is destroyed.
        if (c->live_) ComponentLifecycle::makeDead(c);
        if (c->created_) {
            c->stopRoutinesOnDeactivate();
            c->invokeHook("destroyed", [c] { c->onDestroyed(); });
            ComponentLifecycle::created().remove(c);
        }
    }
    for (size_t i = 0; i < transform_->children_.size(); ++i)
        transform_->children_[i]->sceneObject()->teardownHooks();
}

void SceneObject::deleteTree() {
    // Children added by destroy hooks get their hooks too before they go.
    while (!transform_->children_.empty()) {
        Transform* t = transform_->children_.back();
        // Taken off the list before the recursion, which ends by deleting the child.
        transform_->children_.pop_back();
        SceneObject* child = t->sceneObject();
        if (!child->destroying_) {
            child->markDestroying();
            child->teardownHooks();
        }
        child->deleteTree();
    }
    for (size_t i = components_.size(); i-- > 0;) {
        Component* c = components_[i];
        if (!c->destroying_) {
            // Added by a destroy hook: it still gets its own destroy hooks.
            c->destroying_ = true;
            if (c->live_) ComponentLifecycle::makeDead(c);
            if (c->created_) {
                c->invokeHook("destroyed", [c] { c->onDestroyed(); });
                ComponentLifecycle::created().remove(c);
            }
        }
    }
    // Deleting waits for a second pass, so the hooks above can still reach the other components.
    for (size_t i = components_.size(); i-- > 0;) delete components_[i];
    components_.clear();
    if (transformInline_) {
        // The inline transform lives in this object's own bytes, so only its destructor is run;
        // delete would try to free memory that new did not return.
        transform_->~Transform();
    } else {
        delete transform_;
    }
    transform_ = nullptr;
    // The object is gone after this, so neither this call nor its callers may touch a member
    // again.
    delete this;
}

void SceneObject::destroyNow() {
    if (destroying_) return;
    markDestroying();
    teardownHooks();
    // Unlinked after the hooks, which can still see the object in its place, and before the memory
    // goes, so neither parent nor scene keeps a dangling pointer.
    Transform* t = transform_;
    if (t->parent_) {
        t->detachFromParentList();
        t->parent_ = nullptr;
    } else if (scene_) {
        scene_->removeRoot(t);
        scene_ = nullptr;
    }
    deleteTree();
}
