#include "engine/Object.h"

#include <vector>

#include "engine/EngineLog.h"

namespace {
int64_t g_nextInstanceId = 1;
std::vector<WeakRef<Object>> g_pendingDestroys;
}  // namespace

uint32_t ObjectSlots::acquire(Object* o) {
    uint32_t index;
    if (freeHead_ != 0) {
        index = freeHead_ - 1;
        freeHead_ = at(index).link;
    } else {
        if (used_ == pageCount_ * kPageSize) {
            if (pageCount_ == kMaxPages) EngineLog::fatal("object slot table is full");
            pages_[pageCount_++] = new Slot[kPageSize];
        }
        index = used_++;
    }
    at(index).object = o;
    at(index).link = 0;
    ++live_;
    return index;
}

void ObjectSlots::release(uint32_t index) {
    Slot& s = at(index);
    s.object = nullptr;
    // Generation 0 is reserved for the null reference.
    if (++s.generation == 0) s.generation = 1;
    s.link = freeHead_;
    freeHead_ = index + 1;
    --live_;
}

Object::Object() : instanceId_(g_nextInstanceId++) {
    slot_ = ObjectSlots::acquire(this);
}

Object::Object(const std::string& name) : instanceId_(g_nextInstanceId++), name_(name) {
    slot_ = ObjectSlots::acquire(this);
}

Object::Object(std::string&& name) : instanceId_(g_nextInstanceId++), name_(std::move(name)) {
    slot_ = ObjectSlots::acquire(this);
}

Object::Object(const Object& other) : instanceId_(g_nextInstanceId++), name_(other.name_) {
    slot_ = ObjectSlots::acquire(this);
}

Object::~Object() {
    ObjectSlots::release(slot_);
}

void Object::destroy(Object* o) {
    if (!o || o->destroyRequested_) return;
    o->destroyRequested_ = true;
    g_pendingDestroys.emplace_back(o);
}

void Object::destroyImmediate(Object* o) {
    if (!o) return;
    o->destroyRequested_ = true;
    o->destroyNow();
}

void Object::flushDestroys() {
    // Destroy hooks may request more destroys; those run in this same pass.
    for (size_t i = 0; i < g_pendingDestroys.size(); ++i) {
        Object* o = g_pendingDestroys[i].get();
        if (o) o->destroyNow();
    }
    g_pendingDestroys.clear();
}

size_t Object::pendingDestroyCount() {
    return g_pendingDestroys.size();
}
