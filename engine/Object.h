// Base of every engine object, and the weak reference that reads as null once the object is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/GenerationalSlots.h"

// Slot table behind WeakRef: destroying an object bumps its slot's generation, so every reference
// to it reads null from then on. Slots are handed out and released on the main thread only; a
// live slot's link is the copier's scratch (CloneMap).
class Object;
using ObjectSlots = GenerationalSlots<Object, false>;

class Object {
public:
    Object();
    explicit Object(const std::string& name);
    explicit Object(std::string&& name);
    explicit Object(const char* name) : Object(std::string(name)) {}
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void setName(std::string name) { name_ = std::move(name); }
    // Unique among objects created in this run; never reused.
    int64_t instanceId() const { return instanceId_; }
    // True from the moment a destroy is requested (deferred or immediate).
    bool isDestroyRequested() const { return destroyRequested_; }

    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return ObjectSlots::at(slot_).generation; }

    // Destroys at the end of the current frame (or at once when no frame loop runs it later).
    static void destroy(Object* o);
    // Destroys now: hooks run, the object is freed, every reference to it reads null.
    static void destroyImmediate(Object* o);
    // Runs the pending deferred destroys (the frame loop calls this at the end of each frame).
    static void flushDestroys();
    static size_t pendingDestroyCount();

protected:
    // A copy is a new object: same name, its own identity.
    Object(const Object& other);
    // The work of destroying: hooks, detaching, and freeing the object. Plain objects are freed.
    virtual void destroyNow() { delete this; }
    void markDestroyRequested() { destroyRequested_ = true; }

private:
    // The slot first: it shares the vtable pointer's cache line, which hook dispatch touches anyway.
    uint32_t slot_;
    bool destroyRequested_ = false;
    int64_t instanceId_;
    std::string name_;
};

// A cheap, copyable reference that answers null once the object has been destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* o) { reset(o); }
    template <class U>
    WeakRef(const WeakRef<U>& o) : index_(o.rawIndex()), generation_(o.rawGeneration()) {
        static_assert(std::is_convertible_v<U*, T*>);
    }

    void reset(T* o = nullptr) {
        if (o) {
            const Object* base = o;
            index_ = base->slotIndex();
            generation_ = base->slotGeneration();
        } else {
            index_ = 0;
            generation_ = 0;
        }
    }
    T* get() const {
        if (generation_ == 0) return nullptr;
        const ObjectSlots::Slot& s = ObjectSlots::at(index_);
        return s.generation == generation_ ? static_cast<T*>(static_cast<Object*>(s.object)) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Same target (both may already be destroyed).
    bool operator==(const WeakRef& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    bool operator!=(const WeakRef& o) const { return !(*this == o); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator!=(std::nullptr_t) const { return get() != nullptr; }

    uint32_t rawIndex() const { return index_; }
    uint32_t rawGeneration() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};
