#pragma once
// Pooled records and the base of their pools. A record is taken with ClassObjPool<T>::Get() and
// given back with Release(); it belongs to its pool, which deletes it when the pool is disposed.
// Anything that keeps a record across frames (a script's object, a timer, a unit reference) holds
// a PooledRef, which reads null once that use of the record ended.
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/PooledRef.h"

class ClassObjPoolBase;
template <class T>
class ClassObjPool;

class PooledClassObject {
public:
    PooledClassObject() = default;
    PooledClassObject(const PooledClassObject&) = delete;
    PooledClassObject& operator=(const PooledClassObject&) = delete;
    virtual ~PooledClassObject();

    virtual void OnRelease() = 0;
    virtual void OnInit() = 0;
    virtual void Dispose() {}
    // OnRelease, then back to the pool that handed the record out. A record already resting in its
    // pool (a second release) is ignored and logged, so it can never be queued, and later handed
    // out, twice. When OnRelease raises (a script replacement), the record still goes back to its
    // pool and the error is logged and passed on.
    virtual void Release();

    // The script bridge boxes pooled records by a checked reference (see lua/LuaObject.h), so a
    // script's object reads as nil once the use it was taken from ended.
    template <class U>
    using LuaWeakRef = PooledRef<U>;

    // Use numbers: one process-wide sequence that never repeats (never 0), shared by every pool,
    // so a number kept across a pool's dispose never names a use of a later record.
    static uint64_t NextUseNumber() { return s_useNumbers.fetch_add(1, std::memory_order_relaxed) + 1; }

    // For PooledRef: the generation naming the record's current use, with its slot in `slot`; 0
    // (nothing to name) for a record resting in its pool.
    uint64_t RefKey(uint32_t& slot) const;

    bool bChkReset = true;               // kept for the record layout; nothing reads it
    ClassObjPoolBase* holder = nullptr;  // pool that handed the record out; null without a pool
    uint64_t usingSeq = 0;               // use number of the current use; 0 while resting

private:
    template <class T>
    friend class ClassObjPool;
    // The pool's side of a use starting (number > 0) or ending (0): the field and the slot.
    void SetUse(uint64_t number);

    static inline std::atomic<uint64_t> s_useNumbers{0};
    mutable uint32_t m_refSlot = 0;  // slot + 1 once a reference named the record; 0 before
};

class ClassObjPoolBase {
public:
    virtual ~ClassObjPoolBase() = default;

    virtual void Release(PooledClassObject* obj) = 0;
    virtual void OnDispose() = 0;

    static void AddInstance(ClassObjPoolBase* pool);
    // Disposes every pool made since the last call, in creation order, then forgets them all.
    static void Dispose();

    // Pools created since the last Dispose. Pools are owned by their class (ClassObjPool<T>), not
    // by this list.
    static inline std::vector<ClassObjPoolBase*> instanceList;
};
