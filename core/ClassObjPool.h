#pragma once
// The one pool of a concrete record class T: a first-in first-out queue of resting records.
//
// Ownership: the pool owns its resting records and deletes them when it is disposed. A record in
// use is held by its user but still names its pool as holder; a pool disposed while records are
// out stays alive (forgotten, never handing out again) until the last of them comes back, and
// then deletes itself with everything it holds. Main thread only (checked in debug builds); a
// record made directly, without a pool, may live on any thread.
#include <typeinfo>

#include "core/Logger.h"
#include "core/PooledClassObject.h"
#include "core/RingQueue.h"
#include "engine/MainThread.h"

template <class T>
class ClassObjPool : public ClassObjPoolBase {
public:
    static T* Get() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        if (instance == nullptr) {
            instance = new ClassObjPool<T>();
            AddInstance(instance);
        }
        ClassObjPool<T>& p = *instance;
        T* obj;
        if (p.pool.empty()) {
            obj = new T();
            ++p.m_CreateCount;
        } else {
            obj = p.pool.front();
            p.pool.pop_front();
        }
        ++p.reqSeq;
        obj->SetUse(PooledClassObject::NextUseNumber());
        obj->holder = &p;
        ++p.m_outstanding;
        // A raising OnInit (a script replacement) gives the record straight back: the caller gets
        // the error and no record, and the pool loses nothing.
        try {
            obj->OnInit();
        } catch (...) {
            Logger::LogError("ClassObjPool: OnInit raised; the record stays in its pool");
            p.Release(obj);
            throw;
        }
        return obj;
    }

    void Release(PooledClassObject* obj) override {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        T* rec = dynamic_cast<T*>(obj);
        if (rec == nullptr) throw std::bad_cast();
        if (rec->usingSeq == 0) {
            Logger::LogError("ClassObjPool: record released twice, second release ignored");
            return;
        }
        rec->SetUse(0);
        pool.push_back(rec);
        --m_outstanding;
        if (m_forgotten && m_outstanding == 0) delete this;
    }

    void OnDispose() override {
        if (instance == nullptr) return;
        m_CreateCount = 0;
        while (!pool.empty()) {
            T* rec = pool.front();
            pool.pop_front();
            rec->Dispose();
            delete rec;
        }
        if (instance == this) instance = nullptr;
        m_forgotten = true;
        if (m_outstanding == 0) delete this;
    }

    ~ClassObjPool() override {
        while (!pool.empty()) {
            delete pool.front();
            pool.pop_front();
        }
    }

    // The pool of T, made on the first Get after start or after ClassObjPoolBase::Dispose.
    static inline ClassObjPool<T>* instance = nullptr;

    uint32_t reqSeq = 0;         // Get calls on this pool (use numbers are process-wide)
    uint32_t m_CreateCount = 0;  // records this pool had to create
    // Resting records, longest resting first; a ring, so that a steady stream of records taken
    // and given back allocates nothing.
    RingQueue<T*> pool;

private:
    ClassObjPool() = default;

    size_t m_outstanding = 0;  // records handed out and not yet back
    bool m_forgotten = false;  // disposed: never hands out again
};
