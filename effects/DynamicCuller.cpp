/*
 * Ties a culled object to a grid record and, when that object is itself pooled, notices that it
 * has been released since.
 */
#include "effects/DynamicCuller.h"

#include "core/ClassObjPool.h"
#include "effects/IDynamicCulling.h"

DynamicCuller* DynamicCuller::Get() {
    return ClassObjPool<DynamicCuller>::Get();
}

void DynamicCuller::ResetData() {
    isActive = false;
    item = nullptr;
    ID = 0;
    m_itemRecord.reset();
    m_itemPooled = false;
}

void DynamicCuller::SetItem(IDynamicCulling* obj) {
    item = obj;
    const PooledClassObject* record = dynamic_cast<const PooledClassObject*>(obj);
    m_itemRecord.reset(record);
    m_itemPooled = record != nullptr;
}

IDynamicCulling* DynamicCuller::LiveItem() const {
    if (item == nullptr) return nullptr;
    // The reference is also empty for an object that is not pooled; the flag tells the two cases
    // apart.
    if (m_itemPooled && m_itemRecord.get() == nullptr) return nullptr;
    return item;
}
