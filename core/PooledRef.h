#pragma once
// Checked references to pooled records. A record is reused rather than destroyed, and its memory
// goes when its pool is disposed, so neither its address nor a plain pointer says whether it is
// still the record one took. A PooledRef names one use of a record through the program's one
// weak-reference scheme (engine/GenerationalSlots.h): the record takes a slot the first time a
// reference names it, every change of use renews the slot's generation, and the slot goes with
// the record. So a reference reads null from the release on, through any reuse of the record or
// its address, and after the record was deleted.
//
// Records that nobody refers to (the receive threads' temporary readers) never touch the table.
// References are made and read on the main thread, like the pools they point into; the table is
// locked for records made without a pool, which may live on any thread.
#include <cstddef>
#include <cstdint>

#include "engine/GenerationalSlots.h"

class PooledClassObject;
using PooledSlots = GenerationalSlots<PooledClassObject, true>;

// The record's key for a reference and its slot (PooledClassObject::RefKey), callable where the
// record's class is not complete yet.
uint64_t PooledRefKeyOf(const PooledClassObject* record, uint32_t& slot);

// A reference to one use of a pooled record (or, for a record made without a pool, to the record
// while it exists). Null once that use ended.
template <class T>
class PooledRef {
public:
    PooledRef() = default;
    PooledRef(std::nullptr_t) {}
    explicit PooledRef(T* p) { reset(p); }

    void reset(T* p = nullptr) {
        ptr_ = nullptr;
        key_ = 0;
        if (p == nullptr) return;
        key_ = PooledRefKeyOf(static_cast<const PooledClassObject*>(p), slot_);
        if (key_ != 0) ptr_ = p;
    }
    T* get() const { return key_ != 0 && PooledSlots::at(slot_).generation == key_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Same use of the same record (either may have ended).
    bool operator==(const PooledRef& o) const { return ptr_ == o.ptr_ && key_ == o.key_; }

private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint64_t key_ = 0;
};
