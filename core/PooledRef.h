#pragma once
// Checked references to pooled records. A record is reused rather than destroyed, and its memory
// goes when its pool is disposed, so neither its address nor a plain pointer says whether it is
// still the record one took. A PooledRef names one use of a record: (slot, key), where the slot
// table says which key the slot's record carries now. The key is the record's use number while it
// is in use (numbers come from one process-wide counter and never repeat), 0 while it rests in its
// pool, and the slot is freed with the record. So a reference reads null from the release on,
// through any reuse of the record or its address, and after the record was deleted.
//
// Slots are taken lazily, the first time a reference names a record, so records that nobody
// refers to (the receive threads' temporary readers) never touch the table. References are made
// and read on the main thread, like the pools they point into.
#include <cstddef>
#include <cstdint>
#include <mutex>

class PooledClassObject;

class PooledSlots {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageSize = 1u << kPageBits;
    static constexpr uint32_t kMaxPages = 1u << 14;

    // The key the slot's record carries now; 0 for a free slot or a resting record.
    static uint64_t KeyAt(uint32_t index) { return pages_[index >> kPageBits][index & (kPageSize - 1)].key; }
    // A slot carrying `key`, or kNone when the table is full (logged; references then read null).
    static uint32_t Acquire(uint64_t key);
    static void SetKey(uint32_t index, uint64_t key);
    static void Release(uint32_t index);
    static uint32_t LiveCount();

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t nextFree = 0;  // free slots: the next free slot + 1, 0 for none
    };
    static Slot& At(uint32_t index) { return pages_[index >> kPageBits][index & (kPageSize - 1)]; }

    static inline Slot* pages_[kMaxPages] = {};
    static inline uint32_t pageCount_ = 0;
    static inline uint32_t used_ = 0;
    static inline uint32_t freeHead_ = 0;  // index + 1; 0 means none free
    static inline uint32_t live_ = 0;
    static inline std::mutex lock_;  // slots are rare events; the lookups take no lock
};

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
        key_ = static_cast<const PooledClassObject*>(p)->RefKey(slot_);
        if (key_ != 0) ptr_ = p;
    }
    T* get() const { return key_ != 0 && PooledSlots::KeyAt(slot_) == key_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Same use of the same record (either may have ended).
    bool operator==(const PooledRef& o) const { return ptr_ == o.ptr_ && key_ == o.key_; }
    // The use number named (0 for none); for a record without a pool, its own lifetime number.
    uint64_t key() const { return key_; }

private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint64_t key_ = 0;
};
