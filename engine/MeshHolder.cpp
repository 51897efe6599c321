#include "engine/MeshHolder.h"

#include "engine/Mesh.h"

MeshHolder::~MeshHolder() {
    Object::destroyImmediate(copy_.get());
}

Mesh* MeshHolder::mesh() {
    Mesh* shared = shared_.get();
    if (!shared || shared == copy_.get()) return shared;
    // A new shared mesh replaces the earlier copy.
    Object::destroyImmediate(copy_.get());
    auto* copy = new Mesh(*shared);
    copy->setName(shared->name() + " (Instance)");
    copy_ = copy;
    shared_ = copy;
    return copy;
}
