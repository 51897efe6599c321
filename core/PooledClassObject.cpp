#include "core/PooledClassObject.h"

#include "core/Logger.h"
#include "engine/MainThread.h"

void PooledClassObject::Release() {
    if (holder != nullptr && usingSeq == 0) {
        Logger::LogError("PooledClassObject: record released twice, second release ignored");
        return;
    }
    OnRelease();
    if (holder != nullptr) holder->Release(this);
}

void ClassObjPoolBase::AddInstance(ClassObjPoolBase* pool) {
    instanceList.push_back(pool);
}

void ClassObjPoolBase::Dispose() {
    ASSERT_MAIN_THREAD("ClassObjPoolBase::Dispose");
    // By index: a record's Dispose may create another pool, which is then disposed too.
    for (size_t i = 0; i < instanceList.size(); ++i) instanceList[i]->OnDispose();
    instanceList.clear();
}
