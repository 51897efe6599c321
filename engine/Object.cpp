/*
 * Gives each object a fresh id and a slot at construction and releases the slot in the destructor.
 * Deferred destroys wait in a queue of weak references until flushDestroys; immediate ones skip
 * the queue.
 */
#include "engine/Object.h"

#include <vector>

#include "engine/EngineLog.h"

namespace {
int64_t g_nextInstanceId = 1;
std::vector<WeakRef<Object>> g_pendingDestroys;

uint32_t AcquireSlot(Object* o) {
    const uint32_t index = ObjectSlots::acquire(o);
    if (index == ObjectSlots::kNone) EngineLog::fatal("object slot table is full");
    return index;
}
}  // namespace

Object::Object() : instanceId_(g_nextInstanceId++) {
    slot_ = AcquireSlot(this);
}

Object::Object(const std::string& name) : instanceId_(g_nextInstanceId++), name_(name) {
    slot_ = AcquireSlot(this);
}

Object::Object(std::string&& name) : instanceId_(g_nextInstanceId++), name_(std::move(name)) {
    slot_ = AcquireSlot(this);
}

Object::Object(const Object& other) : instanceId_(g_nextInstanceId++), name_(other.name_) {
    slot_ = AcquireSlot(this);
}

Object::~Object() {
    ObjectSlots::release(slot_);
}

void Object::destroy(Object* o) {
    // The flag keeps a repeated request from queueing the object twice.
    if (!o || o->destroyRequested_) return;
    o->destroyRequested_ = true;
    g_pendingDestroys.emplace_back(o);
}

void Object::destroyImmediate(Object* o) {
    if (!o) return;
    // The flag is not tested first, so an object already queued can still be destroyed now.
    o->destroyRequested_ = true;
    o->destroyNow();
}

void Object::flushDestroys() {
    // Destroy hooks may request more destroys; those run in this same pass.
    for (size_t i = 0; i < g_pendingDestroys.size(); ++i) {
        // An object destroyed since it was queued reads null and is skipped. Indexing stays valid
        // when a hook grows the vector.
        Object* o = g_pendingDestroys[i].get();
        if (o) o->destroyNow();
    }
    g_pendingDestroys.clear();
}

size_t Object::pendingDestroyCount() {
    return g_pendingDestroys.size();
}
