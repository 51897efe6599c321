#pragma once
// Parts a pooled record owns for its whole life (a unit's status manager, its action queues, its
// steering and its path follower): they are made with the record and serve every use of it, so
// a part is the one a script took exactly while the owner's use it was taken in lasts. A part
// names its owner once; a script's box of it then reads nil from the owner's release on, through
// any reuse, and after the pool freed it, like a box of the owner itself. A part made without an
// owner (a test's own queue) is held as its maker says, by a plain pointer.
#include "core/PooledClassObject.h"
#include "core/PooledRef.h"

template <class T>
class PooledPartRef;

class PooledPart {
public:
    const PooledClassObject* PartOwner() const { return m_partOwner; }
    void SetPartOwner(const PooledClassObject* owner) { m_partOwner = owner; }

    template <class U>
    using LuaWeakRef = PooledPartRef<U>;

private:
    const PooledClassObject* m_partOwner = nullptr;
};

template <class T>
class PooledPartRef {
public:
    PooledPartRef() = default;
    explicit PooledPartRef(T* part) : m_part(part) {
        const PooledClassObject* owner = part ? static_cast<const PooledPart*>(part)->PartOwner() : nullptr;
        m_owned = owner != nullptr;
        if (m_owned) m_owner.reset(const_cast<PooledClassObject*>(owner));
    }
    T* get() const { return !m_owned || m_owner.get() ? m_part : nullptr; }

private:
    T* m_part = nullptr;
    bool m_owned = false;
    PooledRef<PooledClassObject> m_owner;
};
