/*
 * Gives a holder its own mesh copy on first ask and destroys its copies with it.
 */
#include "engine/MeshHolder.h"

#include "engine/Mesh.h"

MeshHolder::MeshHolder(const MeshHolder& other) : Component(other), shared_(other.shared_) {
    Mesh* m = shared_.get();
    for (const WeakRef<Mesh>& c : other.copies_) {
        // Without the !m test, a null shared mesh would match the entry of a destroyed copy and be
        // dereferenced.
        if (c.get() != m || !m) continue;
        auto* copy = new Mesh(*m);
        copies_.emplace_back(copy);
        shared_ = copy;
        break;
    }
}

MeshHolder::~MeshHolder() {
    // A copy already destroyed elsewhere reads null, which destroyImmediate ignores.
    for (const WeakRef<Mesh>& c : copies_) Object::destroyImmediate(c.get());
}

Mesh* MeshHolder::mesh() {
    Mesh* shared = shared_.get();
    if (!shared) return nullptr;
    for (const WeakRef<Mesh>& c : copies_)
        if (c.get() == shared) return shared;
    auto* copy = new Mesh(*shared);
    copy->setName(shared->name() + " (Instance)");
    std::erase_if(copies_, [](const WeakRef<Mesh>& c) { return !c; });
    copies_.emplace_back(copy);
    shared_ = copy;
    return copy;
}
