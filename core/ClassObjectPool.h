#pragma once
// A bounded stack of reusable T records. Spawn hands a record's ownership to the caller, Recycle
// takes it back (or drops it when the stack is full).
#include <memory>
#include <stack>

template <class T>
class ClassObjectPool {
public:
    // Starts with maxcount fresh records; a maxcount of 0 or less sets no bound.
    explicit ClassObjectPool(int maxcount) : m_MaxCount(maxcount) {
        for (int i = 0; i < maxcount; ++i) m_Pool.push(std::make_unique<T>());
    }

    std::unique_ptr<T> Spawn(bool creatIfPoolEmpty) {
        std::unique_ptr<T> obj;
        if (!m_Pool.empty()) {
            obj = std::move(m_Pool.top());
            m_Pool.pop();
            if (obj == nullptr && creatIfPoolEmpty) obj = std::make_unique<T>();
        } else {
            if (!creatIfPoolEmpty) return nullptr;
            obj = std::make_unique<T>();
        }
        ++m_NoRecycleCount;
        return obj;
    }

    bool Recycle(std::unique_ptr<T> obj) {
        if (obj == nullptr) return false;
        --m_NoRecycleCount;
        if (m_MaxCount > 0 && static_cast<int>(m_Pool.size()) >= m_MaxCount) return false;
        m_Pool.push(std::move(obj));
        return true;
    }

    int Count() const { return static_cast<int>(m_Pool.size()); }
    int NoRecycleCount() const { return m_NoRecycleCount; }

private:
    std::stack<std::unique_ptr<T>> m_Pool;
    int m_MaxCount = 0;
    int m_NoRecycleCount = 0;  // handed out minus given back
};
