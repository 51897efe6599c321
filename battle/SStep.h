#pragma once
// One step of a unit's movement and the queue the path follower and its path cores keep them in.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace Saroq {

// The kind of a step.
enum enumMoveType : int32_t {
    movetype_invalid = -1,
    movetype_normal = 0,
    movetype_verify = 1,
    movetype_reset = 2,
    movetype_teleportto = 3,
    movetype_client_pre = 4,
    movetype_playerverify = 5,
};

struct SStep {
    enumMoveType iType = movetype_invalid;
    Vector3 vTar;  // world target (x, y, z)
    Vector2 vPos;  // ground point (x, z) walked by a path core

    SStep() = default;
    SStep(enumMoveType type, Vector3 tar, Vector2 pos) : iType(type), vTar(tar), vPos(pos) {}
};

// First-in first-out queue of value records that keeps its storage: popping moves a read index,
// and emptying keeps the capacity, so a unit walking path after path allocates nothing once the
// queue has grown to its longest path.
template <class T>
class ValueQueue {
public:
    bool empty() const { return m_head == m_items.size(); }
    size_t size() const { return m_items.size() - m_head; }
    T& front() { return m_items[m_head]; }
    const T& front() const { return m_items[m_head]; }
    T& back() { return m_items.back(); }
    const T& back() const { return m_items.back(); }
    const T& operator[](size_t i) const { return m_items[m_head + i]; }

    void push_back(const T& v) {
        // Reclaim the consumed front before the vector would have to grow.
        if (m_head > 0 && m_items.size() == m_items.capacity()) Compact();
        m_items.push_back(v);
    }
    void pop_front() {
        if (++m_head == m_items.size()) clear();
    }
    void clear() {
        m_items.clear();
        m_head = 0;
    }

private:
    void Compact() {
        m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }

    std::vector<T> m_items;
    size_t m_head = 0;
};

using StepList = ValueQueue<SStep>;

}  // namespace Saroq
