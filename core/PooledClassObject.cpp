#include "core/PooledClassObject.h"

#include "core/DeferredError.h"
#include "core/Logger.h"
#include "engine/MainThread.h"

PooledClassObject::~PooledClassObject() {
    if (m_refSlot != 0) PooledSlots::Release(m_refSlot - 1);
}

uint64_t PooledClassObject::RefKey(uint32_t& slot) const {
    uint64_t key = usingSeq;
    if (holder == nullptr && key == 0) {
        if (m_ownKey == 0) m_ownKey = NextUseNumber();
        key = m_ownKey;
    }
    if (key == 0) return 0;  // resting in its pool: no use to name
    if (m_refSlot == 0) {
        uint32_t s = PooledSlots::Acquire(key);
        if (s == PooledSlots::kNone) return 0;
        m_refSlot = s + 1;
    }
    slot = m_refSlot - 1;
    return key;
}

void PooledClassObject::SetUse(uint64_t number) {
    usingSeq = number;
    if (m_refSlot != 0) PooledSlots::SetKey(m_refSlot - 1, number);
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
