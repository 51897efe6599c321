#pragma once
// Pooled records and the base of their pools. A record is taken with ClassObjPool<T>::Get() and
// given back with Release(); it belongs to its pool, which deletes it when the pool is disposed.
#include <cstdint>
#include <vector>

class ClassObjPoolBase;

class PooledClassObject {
public:
    PooledClassObject() = default;
    PooledClassObject(const PooledClassObject&) = delete;
    PooledClassObject& operator=(const PooledClassObject&) = delete;
    virtual ~PooledClassObject() = default;

    virtual void OnRelease() = 0;
    virtual void OnInit() = 0;
    virtual void Dispose() {}
    // OnRelease, then back to the pool that handed the record out. A record already resting in its
    // pool (a second release) is ignored and logged, so it can never be queued, and later handed
    // out, twice.
    virtual void Release();

    bool bChkReset = true;               // kept for the record layout; nothing reads it
    ClassObjPoolBase* holder = nullptr;  // pool that handed the record out; null without a pool
    uint32_t usingSeq = 0;               // request number of the current use; 0 while resting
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
