#include "core/PooledClassObject.h"

#include "core/DeferredError.h"
#include "core/Logger.h"
#include "engine/MainThread.h"

PooledClassObject::~PooledClassObject() {
    if (m_refSlot != 0) PooledSlots::release(m_refSlot - 1);
}

uint64_t PooledClassObject::RefKey(uint32_t& slot) const {
    if (holder != nullptr && usingSeq == 0) return 0;  // resting in its pool: no use to name
    if (m_refSlot == 0) {
        uint32_t s = PooledSlots::acquire(const_cast<PooledClassObject*>(this));
        if (s == PooledSlots::kNone) {
            Logger::LogError("PooledClassObject: the reference table is full; the reference reads null");
            return 0;
        }
        m_refSlot = s + 1;
    }
    slot = m_refSlot - 1;
    return PooledSlots::at(slot).generation;
}

void PooledClassObject::SetUse(uint64_t number) {
    usingSeq = number;
    if (m_refSlot != 0) PooledSlots::renew(m_refSlot - 1);
}

void PooledClassObject::Release() {
    if (holder != nullptr && usingSeq == 0) {
        Logger::LogError("PooledClassObject: record released twice, second release ignored");
        return;
    }
    // A raising OnRelease (a script replacement) must not keep the record out of its pool for good.
    DeferredError error("PooledClassObject.OnRelease");
    error.Run([&] { OnRelease(); });
    if (holder != nullptr) holder->Release(this);
    error.Rethrow();
}

void ClassObjPoolBase::AddInstance(ClassObjPoolBase* pool) {
    instanceList.push_back(pool);
}

void ClassObjPoolBase::Dispose() {
    ASSERT_MAIN_THREAD("ClassObjPoolBase::Dispose");
    // By index: a record's Dispose may create another pool, which is then disposed too. A raising
    // Dispose of one pool leaves the others to be disposed all the same.
    DeferredError error("ClassObjPoolBase.Dispose");
    for (size_t i = 0; i < instanceList.size(); ++i) error.Run([&] { instanceList[i]->OnDispose(); });
    instanceList.clear();
    error.Rethrow();
}
