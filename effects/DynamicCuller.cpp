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
    m_itemRecord = nullptr;
    m_itemSeq = 0;
}

void DynamicCuller::SetItem(IDynamicCulling* obj) {
    item = obj;
    m_itemRecord = dynamic_cast<const PooledClassObject*>(obj);
    m_itemSeq = m_itemRecord != nullptr ? m_itemRecord->usingSeq : 0;
}

IDynamicCulling* DynamicCuller::LiveItem() const {
    if (item == nullptr) return nullptr;
    if (m_itemRecord != nullptr && m_itemRecord->usingSeq != m_itemSeq) return nullptr;
    return item;
}
